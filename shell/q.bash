# q.bash: loaded by bash, defines the function q that runs the program q and
# makes its change of directory last in this shell. Load it from ~/.bashrc
# with `eval "$(q-chdir --init bash)"`, or source this file (`source q.bash j`
# defines j instead of q).
#
# A process cannot move its parent shell, so the program hands its result
# over in the file named by Q_CWD_FILE: the host path of the final directory,
# a NUL, every drive's current directory in DOS form (the value for
# Q_DRIVE_DIRS), a NUL, the keys typed during the walk that the program read
# but did not use, a NUL. The function reads the fields as data, never as
# code, changes directory with cd (so `cd -` goes back) and exports
# Q_DRIVE_DIRS for the next call. A function cannot put text into bash's next
# command line, but a key can: the function asks the terminal for its status
# (ESC [ 5 n), and its answer (ESC [ 0 n), read by the line editor as a key,
# puts the text of those keys into the line, one line a prompt, each run as
# its Enter comes. Keys the terminal has not answered for by the prompt after
# the one that asked are lost: they never run after other lines.
#
# The program run is Q_PROGRAM when that is set at load time, else the
# program whose `q-chdir --init bash` printed this text, else bin/q-chdir
# beside the share/q-chdir folder holding this file, else q-chdir on the
# PATH. (The program is q-chdir because Debian's python3-q-text-as-data
# ships a /usr/bin/q; the function is q.) An alias q, which would stand in
# front of the function, is removed, with a line that says so.
#
# "*" and "?" are the program's own wildcards, and bash expands them before
# any function sees them. At the prompt, Enter first quotes them: in a line
# that calls the function, an argument such as *doc or do?s, holding nothing
# else bash reads specially, becomes '*doc' before bash reads the line (the
# history keeps it so). The function itself stays one plain command: in
# lists, pipelines, `time` and scripts it is what any function is. In
# scripts, and in lines that bash reads without its line editor, quote them.

# __q_run NAME PROGRAM [ARGUMENT...]: one call of the program, as the
# function NAME, and its hand-off.
__q_run() {
  local name=$1 program=$2
  shift 2
  local file traps signal='' status=0 job
  file=$(command mktemp "${TMPDIR:-/tmp}/q.XXXXXXXXXX") || return 1
  # Until the file is gone: a Ctrl-C is the program's to answer (it ends as a
  # break does and hands over what it did), so the shell only waits for it;
  # a hangup or a terminate is obeyed once the file is removed.
  traps=$(trap -p INT HUP TERM)
  trap ':' INT
  trap 'signal=HUP' HUP
  trap 'signal=TERM' TERM
  local -x Q_CWD_FILE=$file Q_OLDPWD=${OLDPWD-}
  if [[ $- == *h* ]]; then
    # Run under the function's own name, so that a job it becomes (Ctrl-Z)
    # shows as NAME ARGUMENTS, as typed: for the call, NAME is the program
    # (hashed, the function set aside), and the arguments are quoted back.
    unset -f -- "$name"
    hash -p "$program" "$name"
    eval "$name $(printf '%q ' "$@")" || status=$?
    hash -d "$name" 2>/dev/null
    __q_function "$name" "$program"
  else
    "$program" "$@" || status=$?
  fi
  job=''
  if ((status >= 147 && status <= 150)); then
    # Stopped (Ctrl-Z, or a stop signal), and bash goes on at once: the walk
    # is a job now, and the file waits for it; the prompt after the job
    # ends makes the move, as the call would have.
    job=$(jobs -p %+ 2>/dev/null)
  fi
  if [[ -n $job ]]; then
    __q_stopped+=("$job" "$file")
  else
    __q_hand_off "$file" || status=$?
  fi
  trap - INT HUP TERM
  # The shell's own listing of the traps that were set before.
  eval "$traps"
  if [[ -n $signal ]]; then
    kill -s "$signal" "$BASHPID"
  fi
  return "$status"
}

# __q_hand_off FILE: the change of directory, the drives and the keys that
# the program wrote to FILE, which then goes; false when cd fails.
__q_hand_off() {
  local dir drive_dirs typed status=0
  {
    if IFS= read -r -d '' dir && IFS= read -r -d '' drive_dirs; then
      export Q_DRIVE_DIRS="$drive_dirs"
      if [[ -n $dir && ! $dir -ef . ]]; then
        builtin cd -- "$dir" || status=$?
      fi
      # A program that writes no third field kept no keys.
      if IFS= read -r -d '' typed && [[ -n $typed && -n ${__q_keys_bound-} ]]; then
        __q_typed=${__q_typed-}$typed
        # Asked just before the prompt where it can be: the answer is then
        # the line editor's, not that of a program run after this one.
        [[ -n ${__q_follows_prompts-} ]] || __q_ask_terminal
      fi
    fi
  } <"$1"
  command rm -f -- "$1"
  return "$status"
}

# Walks stopped during a call: each job's process and its file.
declare -ga __q_stopped

# __q_stopped_walks_ended: the moves of stopped walks whose jobs have ended
# (brought back with fg, or run on with bg), made now; a job that is gone
# leaves its file, written or not, to be read and removed.
__q_stopped_walks_ended() {
  local at left=()
  for ((at = 0; at < ${#__q_stopped[@]}; at += 2)); do
    if kill -0 "${__q_stopped[at]}" 2>/dev/null; then
      left+=("${__q_stopped[at]}" "${__q_stopped[at + 1]}")
    else
      __q_hand_off "${__q_stopped[at + 1]}"
    fi
  done
  __q_stopped=("${left[@]}")
}

# The names this file has defined, for the quoting at Enter.
declare -ga __q_names

# The program each name defined here runs, for its completion.
declare -gA __q_programs

# __q_complete NAME WORD PREVIOUS: Tab after one of the names defined here.
# A word that is a path (it holds "/" or begins with "." or "~"), or no word
# yet, completes as cd's does: directories. A word otherwise comes from the
# program's own search, from where the words before it lead (q usr sh<Tab>:
# what `q usr sh` would enter), as `q --list` writes it: the nearest
# matches first, at most a screenful of them, within Q_COMPLETE_MS
# milliseconds (200), so that the prompt never waits long.
__q_complete() {
  local program=${__q_programs[$1]-} word=$2 max=22
  COMPREPLY=()
  # Read as a number only: arithmetic would run what a subscript holds.
  [[ ${LINES-} =~ ^[0-9]{1,5}$ ]] && max=$((10#$LINES - 2))
  # The components before this one, as typed less their quoting.
  local -a before=("${COMP_WORDS[@]:1:COMP_CWORD-1}")
  before=("${before[@]//[\'\"\\]/}")
  if [[ -z $program || $COMP_CWORD -lt 1 || -z $word || $word == */* || $word == [.~]* ||
    $word == -* || " ${before[*]}" == *' -'* ]]; then
    compopt -o dirnames 2>/dev/null
    return 0
  fi
  # As typed, less the quoting a person puts around a name. Readline gives
  # the word from after a quote left open, and puts each reply there: a
  # reply is then quoted as that quote wants, and readline closes it.
  local quote=${COMP_WORDS[COMP_CWORD]:0:1} path reply
  [[ $quote == [\'\"] && $word != "${COMP_WORDS[COMP_CWORD]}" ]] || quote=''
  case $quote in
    \') ;;
    \")
      word=${word//\\\"/\"} word=${word//\\\$/\$} word=${word//\\\`/\`}
      word=${word//\\\\/\\}
      ;;
    *) word=${word//\\/} ;;
  esac
  [[ $max -ge 1 ]] || max=1
  compopt -o nosort 2>/dev/null
  while IFS= read -r -d '' path; do
    case $quote in
      \') reply=${path//\'/\'\\\'\'} ;;
      \")
        reply=${path//\\/\\\\} reply=${reply//\"/\\\"}
        reply=${reply//\$/\\\$} reply=${reply//\`/\\\`}
        ;;
      *) printf -v reply '%q' "$path" ;;
    esac
    COMPREPLY+=("$reply")
  done < <(Q_PROGRESS=0 "$program" --list -0 --spelling --max "$max" \
    --time-limit "${Q_COMPLETE_MS:-200}" -- "${before[@]}" "$word" </dev/null 2>/dev/null)
  # Several paths share no more than their beginning, which would replace
  # the word typed; an empty one beside them keeps the word until one is
  # chosen.
  [[ ${#COMPREPLY[@]} -lt 2 ]] || COMPREPLY+=('')
}

# __q_quote_line: in READLINE_LINE, wraps in single quotes each argument of
# a call of one of __q_names that holds "*", "?" or "[" and nothing else that
# bash would read specially. From a quote left open on the line (its end is
# on a later line) it leaves the rest as it is, and it leaves alone the lines
# that follow one that opens a here-document or leaves a quote open, up to
# the next prompt: __q_before_prompt, which the prompts of such lines (PS2)
# do not run, ends __q_going_on. Should a setting of the user's have dropped
# that, the history number ends it too: the lines that go on have the number
# after the one their first line had, as has the next command, but no later
# one.
__q_quote_line() {
  local line=$READLINE_LINE name found=''
  if [[ -n ${__q_going_on-} ]]; then
    ((HISTCMD - __q_going_on <= 1)) && return 0
    __q_going_on=''
  fi
  for name in "${__q_names[@]}"; do
    [[ $line =~ (^|[^A-Za-z0-9_])$name([^A-Za-z0-9_]|$) ]] && found=yes
  done
  # What can open a later line: a quote, a "\" at the end, "<<", "(".
  [[ $line == *[*?[]* && -n $found || $line == *[\'\"\(]* || $line == *\\ || $line == *'<<'* ]] ||
    return 0
  __q_quote_words "$line"
  if [[ -n $__q_opens && -n ${__q_follows_prompts-} ]]; then
    __q_going_on=$HISTCMD
  fi
  [[ -n $found ]] || return 0
  if [[ $__q_quoted != "$line" ]]; then
    READLINE_LINE=$__q_quoted
    READLINE_POINT=${#__q_quoted}
  fi
}

# __q_quote_words TEXT: the quoting of __q_quote_line, of TEXT into
# __q_quoted; __q_opens is set when TEXT leaves a quote, a parenthesis or a
# here-document open. It reads the text as bash would only as far as it
# needs: words, quotes, separators, redirections, comments, leading
# assignments, the reserved words after which a command begins, and the
# parentheses of arithmetic ((...)) and $((...)), of an array's value
# (name=(...)), which hold no command, and of $(...), <(...) and >(...),
# which hold commands of their own.
__q_quote_words() {
  local blank='^[[:blank:]]+'
  local comment=$'^#[^\n]*'
  local separator=$'^(\\|\\||&&|;;&|;;|;&|\\|&|[|&;()]|\n)'
  local redirection='^[0-9]*(<<<|<<-|<<|<>|<&|>&|>>|>\||&>>|&>|<|>)'
  local piece="^(\\\$'([^'\\\\]|\\\\.)*'|'[^']*'|\"([^\"\\\\]|\\\\.)*\"|\\\\.|[^[:space:]'\"\\\\;&|()<>])+"
  local assignment='^[A-Za-z_][A-Za-z0-9_]*(\[[^]]*\])?\+?='
  local array='^[A-Za-z_][A-Za-z0-9_]*(\[[^]]*\])?\+?=$'
  local starts_command='^(time|!|if|then|else|elif|while|until|do|\{)$'
  local wildcard="^[^'\"\\\\\$\`~{}!()<>]*[*?[][^'\"\\\\\$\`~{}!()<>]*\$"
  local here_document='^[0-9]*<<-?$'
  local rest=$1 out='' token length at_command=yes in_call='' target='' after_time='' opens=''
  local group inner_opens name
  while [[ -n $rest ]]; do
    if [[ $rest =~ $blank ]]; then
      token=${BASH_REMATCH[0]} length=${#BASH_REMATCH[0]}
    elif [[ -z $target && $rest =~ $comment ]]; then
      token=${BASH_REMATCH[0]} length=${#BASH_REMATCH[0]}
    elif [[ $rest == '(('* ]]; then
      # Arithmetic, a command of its own: its "*" is a product.
      __q_group "$rest" || { opens=yes; out+=$rest; break; }
      token=${rest:0:__q_group_length} length=$__q_group_length
      at_command='' in_call='' target=''
    elif [[ $rest != [\<\>]'('* && $rest =~ $redirection ]]; then
      token=${BASH_REMATCH[0]} length=${#BASH_REMATCH[0]}
      target=yes
      [[ $token =~ $here_document ]] && opens=yes
    elif [[ $rest =~ $separator ]]; then
      token=${BASH_REMATCH[0]} length=${#BASH_REMATCH[0]}
      at_command=yes in_call='' target=''
    elif [[ $rest =~ $piece || $rest == [\<\>]'('* ]]; then
      # A word: its pieces, and the parentheses that a "$", "<", ">" or an
      # assignment opens within it.
      token='' length=0
      while :; do
        if [[ ${rest:length} =~ $piece ]]; then
          token+=${BASH_REMATCH[0]}
          length=$((length + ${#BASH_REMATCH[0]}))
        elif [[ $length -eq 0 && $rest == [\<\>]'('* ]]; then
          token=${rest:0:1} length=1
        elif [[ ${rest:length} == '('* && ($token == *[\$\<\>] || $token =~ $array) ]]; then
          __q_group "${rest:length}" || { opens=yes; break; }
          group=${rest:length:__q_group_length}
          length=$((length + __q_group_length))
          if [[ $group == '(('* || $token =~ $array ]]; then
            token+=$group
          else
            inner_opens=$opens
            __q_quote_words "${group:1:${#group}-2}"
            token+="($__q_quoted)"
            opens=$inner_opens
          fi
        else
          break
        fi
      done
      if [[ -n $opens ]]; then
        out+=$rest
        break
      fi
      if [[ -n $target ]]; then
        target=''
      elif [[ -n $at_command ]]; then
        if [[ $token =~ $assignment ]]; then
          :
        elif [[ $token =~ $starts_command || $token == -p && -n $after_time ]]; then
          [[ $token == time ]] && after_time=yes
        else
          at_command='' in_call=''
          for name in "${__q_names[@]}"; do
            [[ $token == "$name" ]] && in_call=yes
          done
        fi
      elif [[ -n $in_call && $token =~ $wildcard ]]; then
        token="'$token'"
      fi
      [[ $token == time ]] || after_time=''
    else
      # A quote or a "\" that the line leaves open: the rest is inside it.
      out+=$rest
      opens=yes
      break
    fi
    out+=$token
    rest=${rest:length}
  done
  __q_quoted=$out __q_opens=$opens
}

# __q_group TEXT: the length, in __q_group_length, of the parenthesis that
# opens TEXT up to the one that closes it, past quotes and "\"; false when
# TEXT ends within it.
__q_group() {
  local text=$1 depth=0 index char
  for ((index = 0; index < ${#text}; index++)); do
    char=${text:index:1}
    case $char in
      '(') depth=$((depth + 1)) ;;
      ')')
        depth=$((depth - 1))
        if ((depth == 0)); then
          __q_group_length=$((index + 1))
          return 0
        fi
        ;;
      \\) index=$((index + 1)) ;;
      \')
        [[ ${text:index+1} == *\'* ]] || return 1
        local after=${text:index+1}
        after=${after%%\'*}
        index=$((index + ${#after} + 1))
        ;;
      \")
        [[ ${text:index+1} =~ ^([^\"\\]|\\.)*\" ]] || return 1
        index=$((index + ${#BASH_REMATCH[0]}))
        ;;
    esac
  done
  return 1
}

# __q_give_back: run by the terminal's answer to the status request sent
# for keys typed during a walk. They become text in the line: Backspace
# takes back a character, escape sequences (arrows and the like) and other
# control keys are left out, Enter ends a line. When they hold an Enter and
# the line was still empty, the line is quoted as at Enter, the key after
# this one (bound here, as readline reads it only now) accepts it, and what
# follows the Enter waits for the next prompt; otherwise that key does
# nothing.
__q_give_back() {
  local text=${__q_asked-} out='' char index run='' map
  __q_asked=''
  text=${text//$'\n'/$'\r'}
  local escape=$'^(.*)\e(\\[[0-?]*[ -/]*[@-~]|O.|.?)(.*)$'
  while [[ $text =~ $escape ]]; do
    text=${BASH_REMATCH[1]}${BASH_REMATCH[3]}
  done
  for ((index = 0; index < ${#text}; index++)); do
    char=${text:index:1}
    case $char in
      $'\r') out+=$'\n' ;;
      $'\x7f' | $'\b') [[ $out == *$'\n' ]] || out=${out%?} ;;
      [[:cntrl:]]) ;;
      *) out+=$char ;;
    esac
  done
  if [[ $out == *$'\n'* && -z $READLINE_LINE ]]; then
    run=yes
    if [[ -n ${__q_follows_prompts-} ]]; then
      # One line a prompt, as typed: the rest waits for the next prompt.
      __q_typed=${out#*$'\n'}
      out=${out%%$'\n'*}
    else
      out=${out%$'\n'}
    fi
  fi
  READLINE_LINE=$out$READLINE_LINE
  READLINE_POINT=${#out}
  # A line that runs now is read as a line typed and ended by Enter is.
  [[ -z $run ]] || __q_quote_line
  for map in emacs vi-insert vi-command; do
    if [[ -n $run ]]; then
      bind -m "$map" '"\e[9804~": accept-line'
    else
      bind -m "$map" '"\e[9804~": redraw-current-line'
    fi
  done
}

# __q_ask_terminal: the status request for the keys in __q_typed, which
# then wait for the answer in __q_asked. Asked once: keys a terminal left
# unanswered are not asked for again, and the answer is theirs only at the
# prompt that follows the request; __q_before_prompt drops them at the next.
__q_ask_terminal() {
  __q_asked=$__q_typed
  __q_typed=''
  printf '\e[5n' 2>/dev/null >/dev/tty
}

# __q_before_prompt: run from PROMPT_COMMAND before each prompt (not before
# those of lines that go on): a new command begins, keys that the terminal
# did not answer for at the prompt before are dropped (an answer that comes
# later, to this request or to none, must not run them after what was typed
# since), and the terminal is asked for its status when keys typed during a
# walk wait to be given back.
__q_before_prompt() {
  local status=$?
  __q_going_on='' __q_asked=''
  [[ ${#__q_stopped[@]} -eq 0 ]] || __q_stopped_walks_ended
  [[ -z ${__q_typed-} ]] || __q_ask_terminal
  return "$status"
}

# __q_bind_keys: Enter (and Ctrl-J) in each of readline's keymaps where it
# accepts the line becomes: quote, then accept; the terminal's answer to a
# status request gives back the keys typed during a walk. The steps sit on
# key sequences that no terminal sends.
__q_bind_keys() {
  local map key
  for map in emacs vi-insert vi-command; do
    # The argument keeps $_ as the line before left it: bash sets $_ to
    # the last argument of this command too.
    # shellcheck disable=SC2016 # expanded when the key runs it
    bind -m "$map" -x '"\e[9801~": __q_quote_line "$_"' || return
    bind -m "$map" '"\e[9802~": accept-line'
    # shellcheck disable=SC2016 # expanded when the key runs it
    bind -m "$map" -x '"\e[9803~": __q_give_back "$_"'
    bind -m "$map" '"\e[9804~": redraw-current-line'
    bind -m "$map" '"\e[0n": "\e[9803~\e[9804~"'
    # A terminal that reports a fault (ESC [ 3 n) gives nothing back.
    bind -m "$map" -x '"\e[3n": __q_asked='
    for key in '\C-m' '\C-j'; do
      if bind -m "$map" -p | command grep -Fxq "\"$key\": accept-line"; then
        bind -m "$map" "\"$key\": \"\\e[9801~\\e[9802~\""
      fi
    done
  done
}

# __q_function NAME PROGRAM: the function NAME, which runs PROGRAM.
__q_function() {
  # Only this file's own text, a name checked to be one, and the %q-quoted
  # path are evaluated.
  eval "function $1 { __q_run $1 $(printf '%q' "$2") \"\$@\"; }"
}

# __q_define NAME FROM-FILE: the function NAME, bound to the program.
__q_define() {
  local name=$1 from_file=$2 program=${Q_PROGRAM:-${__q_init_program-}} here replaced
  if [[ ! $name =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]]; then
    printf 'q.bash: %q cannot name a function\n' "$name" >&2
    return 2
  fi
  if [[ -z $program && -n $from_file ]]; then
    here=${BASH_SOURCE[0]}
    if [[ $here == */* ]]; then
      here=${here%/*}
    else
      here=.
    fi
    [[ $here == /* ]] || here=$PWD/$here
    if [[ $here == */share/q-chdir && -x $here/../../bin/q-chdir ]]; then
      program=$here/../../bin/q-chdir
    fi
  fi
  if [[ -z $program ]]; then
    program=$(type -P q-chdir) || program=''
  fi
  if [[ -n $program && $program != /* ]]; then
    program=$PWD/$program
  fi
  if [[ -z $program || -d $program || ! -x $program ]]; then
    printf 'q.bash: no program q-chdir found; set Q_PROGRAM to its path\n' >&2
    return 1
  fi
  # An alias of that name would stand in front of the function. One that an
  # older version of this file left (it ran __q_ functions) goes quietly.
  if replaced=$(alias -- "$name" 2>/dev/null); then
    unalias -- "$name"
    [[ $replaced == *"='__q_"* ]] ||
      printf 'q.bash: the function %s replaces the %s\n' "$name" "$replaced" >&2
  fi
  __q_function "$name" "$program"
  __q_programs[$name]=$program
  complete -F __q_complete -- "$name"
  local known
  for known in "${__q_names[@]}"; do
    [[ $known == "$name" ]] && name=''
  done
  [[ -z $name ]] || __q_names+=("$name")
  if [[ $- == *i* ]]; then
    __q_bind_keys 2>/dev/null && __q_keys_bound=yes
    # Bash 5.1 runs every element of PROMPT_COMMAND, so a user's own setting
    # of it (element 0) leaves this one be; the prompts of lines that go on
    # (PS2) run none.
    if ((BASH_VERSINFO[0] * 100 + BASH_VERSINFO[1] >= 501)) &&
      [[ -z ${__q_follows_prompts-} ]]; then
      if [[ ${#PROMPT_COMMAND[@]} -eq 0 ]]; then
        PROMPT_COMMAND[1]=__q_before_prompt
      else
        PROMPT_COMMAND+=(__q_before_prompt)
      fi
      __q_follows_prompts=yes
    fi
  fi
  return 0
}

# Run from its own file, the text may be given a name: `source q.bash j`.
# Sourced with no arguments, bash leaves the caller's in $1 and records the
# file itself as the only argument of this frame. Evaluated from
# `eval "$(q-chdir --init bash)"`, $1 is whatever the eval's caller had, and
# BASH_SOURCE names that caller's file, which does not define __q_define.
if [[ -f ${BASH_SOURCE[0]-} ]] && command grep -q '^__q_define()' -- "${BASH_SOURCE[0]}" 2>/dev/null; then
  if [[ ${BASH_ARGC[0]-} == 1 && ${BASH_ARGV[0]-} == "${BASH_SOURCE[0]}" ]]; then
    __q_define q file
  else
    __q_define "${1:-q}" file
  fi
else
  __q_define q ''
fi
unset __q_init_program
