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
# matches nothing. At the prompt an abbreviation (fish 3.6 or later) quotes
# them: typed as an argument of the function, a word such as *doc becomes
# '*doc' when Space or Enter follows it. In scripts, and in text pasted
# whole, quote them: q '*doc'.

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
    Q_CWD_FILE=$file Q_OLDPWD=$dirprev[-1] OLDPWD=$dirprev[-1] $__q_program $argv
    set -l result $status
    set -l fields (string split0 <$file)
    command rm -f -- $file
    functions -e __q_hold_signal
    if set -q fields[2]
        set -gx Q_DRIVE_DIRS $fields[2]
        if test -n "$fields[1]"; and not test "$fields[1]" -ef .
            cd -- $fields[1]; or set result $status
        end
    end
    if set -q fields[3]; and test -n "$fields[3]"; and status is-interactive
        __q_give_back $fields[3]
    end
    set -l signal $__q_signal
    set -e __q_signal
    if contains -- "$signal" SIGHUP SIGTERM
        kill -s (string replace SIG '' -- $signal) $fish_pid
    end
    return $result
end

function __q_complete_$__q_name -V __q_program
    __q_complete $__q_program
end
complete -c $__q_name -f -k -a "(__q_complete_$__q_name)"

# __q_complete PROGRAM: Tab after one of the functions defined here. A word
# that is a path (it holds "/" or begins with "." or "~"), or no word yet,
# completes as cd's does: directories. The first word otherwise comes from
# the program's own search, as `q --list` writes it: the nearest matches
# first, at most a screenful of them, within Q_COMPLETE_MS milliseconds
# (200), so that the prompt never waits long.
function __q_complete
    set -l program $argv[1]
    set -l word (commandline -ct)
    set -l plain (string unescape -- $word 2>/dev/null); or set plain $word
    set -l before (commandline -opc)
    if test (count $before) -ne 1; or test -z "$plain"; or string match -qr '^[.~-]|/' -- $plain
        __fish_complete_directories $word
        return
    end
    set -l max 22
    set -q LINES; and test "$LINES" -gt 2 2>/dev/null; and set max (math $LINES - 2)
    set -l ms 200
    set -q Q_COMPLETE_MS; and set ms $Q_COMPLETE_MS
    Q_PROGRESS=0 $program --list -0 --max $max --time-limit $ms -- $plain 2>/dev/null | string split0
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
    commandline -r -- (string join \n -- $lines | string collect)
    test $run = yes; and commandline -f execute
end

# The abbreviation's expansion: the word, escaped, when it is an argument of
# one of these functions; otherwise a failure, which leaves the word alone.
# The words before the cursor hold the word itself after a Space, and not
# yet when Enter expands it; either way the first of them names the command,
# after the words that run a command of their own.
set -q __q_names; or set -g __q_names
contains -- $__q_name $__q_names; or set -g -a __q_names $__q_name
function __q_quote_wildcards
    set -l words (commandline --tokenize --current-process --cut-at-cursor)
    while set -q words[1]; and string match -qr '^(time|not|and|or|begin|if|while|!|[A-Za-z_][A-Za-z0-9_]*=.*)$' -- $words[1]
        set -e words[1]
    end
    set -q words[1]; and contains -- $words[1] $__q_names; or return 1
    string escape -- $argv[1]
end
# A word with "*" or "?" and nothing else that fish would read specially.
abbr --add __q_wildcards --position anywhere \
    --regex '[^\'"\\\\$~(){}\[\]<>|&;#\s]*[*?][^\'"\\\\$~(){}\[\]<>|&;#\s]*' \
    --function __q_quote_wildcards
