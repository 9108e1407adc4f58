# q.fish: loaded by fish, defines the function q that runs the program q and
# makes its change of directory last in this shell. Load it from
# ~/.config/fish/config.fish with `q-chdir --init fish | source`, or source this
# file (`source q.fish j` defines j instead of q).
#
# A process cannot move its parent shell, so the program hands its result
# over in the file named by Q_CWD_FILE: the host path of the final directory,
# a NUL, every drive's current directory in DOS form (the value for
# Q_DRIVE_DIRS), a NUL, the keys typed during the walk that the program read
# but did not use, a NUL. The function reads the fields as data, never as
# code, changes directory with fish's cd (so `cd -` and prevd go back),
# exports Q_DRIVE_DIRS for the next call, and puts the text of those keys
# into the next command line (running it when the keys ended with Enter).
#
# The program run is Q_PROGRAM when that is set at load time, else the
# program whose `q-chdir --init fish` printed this text, else bin/q-chdir
# beside the share/q-chdir folder holding this file, else q-chdir on the
# PATH. (The program is q-chdir because Debian's python3-q-text-as-data
# ships a /usr/bin/q; the function is q.) An alias q of the user's (a
# function that fish's alias made) is replaced, with a line that says so.
#
# "*" and "?" are the program's own wildcards, but fish expands them before
# any function sees them, and refuses to run a command whose wildcard
# matches nothing. At the prompt, Enter quotes them first: in a line that
# calls the function, an argument such as *doc, holding nothing else fish
# reads specially, becomes '*doc' before fish reads the line (q *doc; too),
# as do the lines given back from the keys typed during a walk; an
# abbreviation (fish 3.6 or later) quotes such a word already when Space
# follows it. Tab on such a word is the program's search, never fish's
# spreading of the wildcard over the files here. In scripts, and in text
# pasted whole, quote them: q '*doc'.

set -l __q_name q
set -q argv[1]; and set __q_name $argv[1]
if not string match -qr '^[A-Za-z_][A-Za-z0-9_]*$' -- $__q_name
    printf 'q.fish: %s cannot name a function\n' (string escape -- $__q_name) >&2
    return 2
end

set -l __q_program
set -q Q_PROGRAM; and set __q_program $Q_PROGRAM
if test -z "$__q_program"; and set -q __q_init_program
    set __q_program $__q_init_program
end
if test -z "$__q_program"
    set -l here (status dirname)
    string match -q '/*' -- $here; or set here $PWD/$here
    if string match -q '*/share/q-chdir' -- $here; and test -x $here/../../bin/q-chdir
        set __q_program $here/../../bin/q-chdir
    else
        set __q_program (command -s q-chdir)
    end
end
if test -n "$__q_program"; and not string match -q '/*' -- $__q_program
    set __q_program $PWD/$__q_program
end
if test -z "$__q_program"; or test -d $__q_program; or not test -x $__q_program
    echo 'q.fish: no program q-chdir found; set Q_PROGRAM to its path' >&2
    return 1
end

# The user's alias of that name (a function fish's alias made) would be
# redefined without a word; a function this file defined goes quietly.
if functions -q -- $__q_name
    set -l replaced (functions -Dv -- $__q_name)[5]
    if string match -q 'alias *' -- $replaced
        printf 'q.fish: the function %s replaces the %s\n' $__q_name $replaced >&2
    end
end
function $__q_name -V __q_program -d 'Go to a directory named in full or in part'
    set -l tmp /tmp
    set -q TMPDIR[1]; and test -n "$TMPDIR"; and set tmp $TMPDIR
    set -l file (command mktemp $tmp/q.XXXXXXXXXX); or return 1
    # Until the file is gone: a Ctrl-C is the program's to answer (it ends as
    # a break does and hands over what it did), so fish only waits for it; a
    # hangup or a terminate is obeyed once the file is removed.
    set -g __q_signal
    function __q_hold_signal --on-signal INT --on-signal HUP --on-signal TERM
        set -g __q_signal $argv[1]
    end
    # fish keeps no OLDPWD; an inherited one would name the wrong place.
    set -lx Q_CWD_FILE $file
    set -lx Q_OLDPWD $dirprev[-1]
    set -lx OLDPWD $dirprev[-1]
    # Run as its own text, so that a job it becomes (Ctrl-Z) shows as the
    # program and the arguments typed, each quoted back.
    eval (string escape -- $__q_program $argv)
    set -l result $status
    functions -e __q_hold_signal
    # Stopped (Ctrl-Z), the walk is a job and fish goes on at once: the file
    # waits for the job, and the prompt after it ends makes the move, as
    # the call would have.
    set -l job (jobs --last --pid 2>/dev/null)
    if not test -s $file; and set -q job[1]; and string match -q '*stopped*' -- (jobs --last 2>/dev/null)
        set -g -a __q_stopped $job[1] $file
    else
        __q_hand_off $file; or set result $status
    end
    set -l signal $__q_signal
    set -e __q_signal
    if contains -- "$signal" SIGHUP SIGTERM
        kill -s (string replace SIG '' -- $signal) $fish_pid
    end
    return $result
end

# The names defined here, and the program each runs.
set -q __q_names; or set -g __q_names
set -q __q_programs; or set -g __q_programs
if set -l at (contains -i -- $__q_name $__q_names)
    set __q_programs[$at] $__q_program
else
    set -g -a __q_names $__q_name
    set -g -a __q_programs $__q_program
end
complete -c $__q_name -f -a "(__q_complete_directories)"

# __q_complete_directories: fish's Tab on a path or an option of one of the
# functions defined here: directories, as cd's.
# __q_hand_off FILE: the change of directory, the drives and the keys that
# the program wrote to FILE, which then goes; false when cd fails.
function __q_hand_off
    set -l fields (string split0 <$argv[1])
    command rm -f -- $argv[1]
    set -l result 0
    if set -q fields[2]
        set -gx Q_DRIVE_DIRS $fields[2]
        if test -n "$fields[1]"; and not test "$fields[1]" -ef .
            cd -- $fields[1]; or set result $status
        end
    end
    if set -q fields[3]; and test -n "$fields[3]"; and status is-interactive
        __q_give_back $fields[3]
    end
    return $result
end

# Walks stopped during a call: each job's process and its file.
set -q __q_stopped; or set -g __q_stopped
# __q_stopped_walks_ended: before a prompt, the moves of stopped walks whose
# jobs have ended (brought back with fg, or run on with bg); a job that is
# gone leaves its file, written or not, to be read and removed.
function __q_stopped_walks_ended --on-event fish_prompt
    set -l result $status
    set -l left
    set -l jobs (jobs --pid 2>/dev/null)
    for at in (seq 1 2 (count $__q_stopped))
        if contains -- $__q_stopped[$at] $jobs
            set -a left $__q_stopped[$at] $__q_stopped[(math $at + 1)]
        else
            __q_hand_off $__q_stopped[(math $at + 1)]
        end
    end
    set -g __q_stopped $left
    return $result
end

function __q_complete_directories
    __fish_complete_directories (commandline -ct)
end

# __q_unescape TOKEN: the text of a token as typed so far, a quote it
# leaves open taken as closed.
function __q_unescape
    string unescape -- $argv[1] 2>/dev/null; and return
    string unescape -- $argv[1]"'" 2>/dev/null; and return
    string unescape -- $argv[1]'"' 2>/dev/null; and return
    printf '%s\n' $argv[1]
end

# __q_call_words: the words of the process at the cursor before the
# cursor's token, after those that run a command of their own, when the
# process is a call of one of these functions; false otherwise.
function __q_call_words
    set -l words (commandline --tokenize --current-process --cut-at-cursor)
    while set -q words[1]; and string match -qr '^(time|not|and|or|begin|if|while|!|[A-Za-z_][A-Za-z0-9_]*=.*)$' -- $words[1]
        set -e words[1]
    end
    set -q words[1]; and contains -- $words[1] $__q_names; or return 1
    printf '%s\n' $words
end

# __q_tab: Tab. On a word of a call of one of these functions that is no
# path and no option, the program's own search, as `q --list` writes it:
# the word becomes the nearest match's path, and when there are several
# they are listed below the line and each further Tab puts in the next; the
# words before it are the components that lead there (q usr sh<Tab>: what
# q usr sh would enter). Fish's own completion would keep only the matches
# it sees in the word (none for ärz or strasse, and it spreads a wildcard
# over the files here), and it cannot carry a Tab or newline in a name.
# At most a screenful of matches, within Q_COMPLETE_MS milliseconds (200),
# so that the prompt never waits long; the program reads no keys then (the
# Enter typed after Tab is fish's). Anywhere else, fish's completion.
function __q_tab
    set -l word (commandline --current-token)
    if commandline --paging-mode
        commandline -f complete
        return
    end
    if set -q __q_menu[1]; and test "$word" = "$__q_menu_token"
        set -g __q_menu_at (math $__q_menu_at % (count $__q_menu) + 1)
        set -g __q_menu_token (string escape -- $__q_menu[$__q_menu_at])
        commandline --current-token --replace -- $__q_menu_token
        return
    end
    set -e __q_menu
    set -l plain (__q_unescape $word)
    set -l words (__q_call_words)
    if test $status -ne 0; or test -z "$plain"; or string match -qr '^[.~-]|/' -- $plain
        or string match -qr '^-' -- $words[2..-1]
        commandline -f complete
        return
    end
    set -l program $__q_programs[(contains -i -- $words[1] $__q_names)]
    set -e words[1]
    set -l max 22
    string match -qr '^[0-9]{1,5}$' -- "$LINES"; and test $LINES -gt 2; and set max (math $LINES - 2)
    set -l ms 200
    set -q Q_COMPLETE_MS; and set ms $Q_COMPLETE_MS
    set -l found (Q_PROGRESS=0 $program --list -0 --spelling --max $max --time-limit $ms -- $words $plain </dev/null 2>/dev/null | string split0)
    set -q found[1]; or return
    set -g __q_menu_token (string escape -- $found[1])
    # A later component's path stands for the components before it too:
    # q usr sh<Tab> becomes q /usr/share.
    set -l before (commandline --current-process --cut-at-cursor | string collect)
    set -l process (commandline --current-process | string collect)
    if set -q words[1]; and test "$before" = "$process"
        and set -l lead (string match -r -- '^\s*(?:(?:time|not|and|or|begin|if|while|!|[A-Za-z_][A-Za-z0-9_]*=\S*)\s+)*\S+\s+' $before)
        commandline --current-process --replace -- "$lead[1]$__q_menu_token"
    else
        commandline --current-token --replace -- $__q_menu_token
    end
    if set -q found[2]
        set -g __q_menu $found
        set -g __q_menu_at 1
        printf '\n'
        string escape -- $found
        commandline -f repaint
    end
end
for mode in default insert
    bind -M $mode \t __q_tab
end

# __q_give_back KEYS: the keys typed during a walk, as the next command
# line: their text, with the characters that Backspace took back gone and
# escape sequences (arrows and the like) left out; when they end with Enter,
# the line runs.
function __q_give_back
    # Enter is CR from a terminal in raw mode, Ctrl-J LF: both end a line.
    set -l text (string replace -a \n \r -- $argv[1])
    set text (string replace -ra '\e(\[[0-?]*[ -/]*[@-~]|O.|.?)' '' -- $text)
    while string match -qr '[^\x7f\x08][\x7f\x08]' -- $text
        set text (string replace -r '[^\x7f\x08][\x7f\x08]' '' -- $text)
    end
    set text (string replace -ra '[\x00-\x0c\x0e-\x1f\x7f]' '' -- $text)
    set -l lines (string split \r -- $text)
    set -l run no
    if test (count $lines) -gt 1; and test -z "$lines[-1]"
        set run yes
        set -e lines[-1]
    end
    set -l line (string join \n -- $lines | string collect)
    # A line that runs now is read as a line typed and ended by Enter is.
    test $run = yes; and set line (__q_quote_line $line | string collect -N)
    commandline -r -- $line
    test $run = yes; and commandline -f execute
end

# __q_lead PATTERN TEXT: the length of what PATTERN matches at the start
# of TEXT; false when it matches nothing there.
function __q_lead
    set -l at (string match -rn -- "^(?:$argv[1])" $argv[2]); or return
    string split ' ' -- $at[1] | tail -n 1
end

# __q_quote_line TEXT: TEXT with each argument of a call of one of
# __q_names that holds "*" or "?" and nothing else that fish reads
# specially escaped, so that fish hands it over as typed. It reads the text
# as fish would only as far as it needs: words, quotes, command
# substitutions, separators, redirections, comments and the words after
# which a command begins. From a quote or a parenthesis left open it leaves
# the rest as it is.
function __q_quote_line
    set -l rest $argv[1]
    set -l out ''
    set -l at_command yes
    set -l in_call ''
    set -l target ''
    set -l token
    set -l length
    while test -n "$rest"
        set token ''
        if string match -qr '^\\\\?\n' -- $rest
            # A newline ends a command; after a "\" the line goes on.
            set length 1
            set token \n
            if string match -qr '^\\\\' -- $rest
                set length 2
                set token \\\n
            else
                set at_command yes
                set in_call ''
                set target ''
            end
        else if set length (__q_lead '[ \t]+' $rest)
        else if test -z "$target"; and set length (__q_lead '#[^\n]*' $rest)
        else if set length (__q_lead '[0-9]*(?:>>|>\?|<\?|>|<)(?:&[0-9-]?)?|&>>?' $rest)
            set target yes
        else if set length (__q_lead '&&|\|\||[;&|]' $rest)
            set at_command yes
            set in_call ''
            set target ''
        else if set length (__q_lead '(?:\'(?:[^\'\\\\]|\\\\.)*\'|"(?:[^"\\\\]|\\\\.)*"|\\\\.|[^\s\'"\\\\;&|<>()]|(\((?:[^()\'"]|\'(?:[^\'\\\\]|\\\\.)*\'|"(?:[^"\\\\]|\\\\.)*"|(?-1))*\)))+' $rest)
            set token (string sub -l $length -- $rest | string collect)
            if test -n "$target"
                set target ''
            else if test -n "$at_command"
                if not string match -qr '^(time|not|and|or|begin|if|while|else|!|[A-Za-z_][A-Za-z0-9_]*=.*)$' -- $token
                    set at_command ''
                    contains -- $token $__q_names; and set in_call yes; or set in_call ''
                end
            else if test -n "$in_call"; and string match -qr '^[^\'"\\\\$~(){}\[\]<>|&;#\s]*[*?][^\'"\\\\$~(){}\[\]<>|&;#\s]*$' -- $token
                set token (string escape -- $token)
            end
        else
            # A quote or a parenthesis that the text leaves open.
            set out "$out$rest"
            break
        end
        test -n "$token"; or set token (string sub -l $length -- $rest | string collect)
        set out "$out$token"
        set rest (string sub -s (math $length + 1) -- $rest | string collect)
    end
    printf '%s' $out
end

# __q_enter: Enter, the line quoted first as __q_quote_line does; in the
# pager or the history search, Enter as ever.
function __q_enter
    if not commandline --paging-mode; and not commandline --search-mode
        set -l line (commandline | string collect -N)
        set -l quoted (__q_quote_line $line | string collect -N)
        test "$quoted" = "$line"; or commandline -r -- $quoted
    end
    commandline -f execute
end
for mode in default insert
    bind -M $mode \r __q_enter
    bind -M $mode \n __q_enter
end

# The abbreviation's expansion: the word, escaped, when it is an argument of
# one of these functions; otherwise a failure, which leaves the word alone.
# The words before the cursor hold the word itself after a Space, and not
# yet when Enter expands it; either way the first of them names the command,
# after the words that run a command of their own.
function __q_quote_wildcards
    __q_call_words >/dev/null; or return 1
    string escape -- $argv[1]
end
# A word with "*" or "?" and nothing else that fish would read specially.
abbr --add __q_wildcards --position anywhere \
    --regex '[^\'"\\\\$~(){}\[\]<>|&;#\s]*[*?][^\'"\\\\$~(){}\[\]<>|&;#\s]*' \
    --function __q_quote_wildcards
