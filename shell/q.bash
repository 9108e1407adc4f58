# q.bash: sourced by bash, defines the function q, or the name given as the
# first argument (`source q.bash j` defines j), that runs the program q and
# makes its change of directory last in this shell.
#
# A process cannot move its parent shell, so the program hands its result
# over in the file named by Q_CWD_FILE: the host path of the final directory,
# a NUL, every drive's current directory in DOS form (the value for
# Q_DRIVE_DIRS), a NUL. The function reads both fields as data, never as
# code, changes directory with cd (so `cd -` goes back) and exports
# Q_DRIVE_DIRS for the next call.
#
# The program run is Q_PROGRAM when that is set at source time, else bin/q
# beside the share/q folder holding this file, else q on the PATH.
#
# "*" and "?" are the program's own wildcards. A function cannot keep bash
# from expanding its arguments, so the name is also an alias that turns
# pathname expansion off (set -f) before the words of the call are expanded;
# the function turns it back on as the first thing it does, unless the user
# had it off. Called from a script, where aliases are off, quote them. In a
# pipeline the function runs in a subshell: it moves nothing, and pathname
# expansion stays off in this shell; call it on its own. An assignment
# before the name (Q_DRIVES=... q) reaches only the alias's first command:
# export such variables instead.

# Remembers whether pathname expansion was on, then turns it off. The alias
# runs it just before the function's own words are expanded.
__q_glob_off() {
  case $- in
    *f*) __q_glob_was=off ;;
    *) __q_glob_was=on ;;
  esac
  set -f
}

# __q_run PROGRAM [ARGUMENT...]: one call of the program and its hand-off.
__q_run() {
  if [[ ${__q_glob_was-} == on ]]; then
    set +f
  fi
  unset __q_glob_was
  local program=$1
  shift
  local file dir drive_dirs traps signal='' status=0
  file=$(command mktemp "${TMPDIR:-/tmp}/q.XXXXXXXXXX") || return 1
  # Until the file is gone: a Ctrl-C is the program's to answer (it ends as a
  # break does and hands over what it did), so the shell only waits for it;
  # a hangup or a terminate is obeyed once the file is removed.
  traps=$(trap -p INT HUP TERM)
  trap ':' INT
  trap 'signal=HUP' HUP
  trap 'signal=TERM' TERM
  Q_CWD_FILE=$file "$program" "$@" || status=$?
  if { IFS= read -r -d '' dir && IFS= read -r -d '' drive_dirs; } <"$file"; then
    export Q_DRIVE_DIRS="$drive_dirs"
    if [[ -n $dir && ! $dir -ef . ]]; then
      builtin cd -- "$dir" || status=$?
    fi
  fi
  command rm -f -- "$file"
  trap - INT HUP TERM
  # The shell's own listing of the traps that were set before.
  eval "$traps"
  if [[ -n $signal ]]; then
    kill -s "$signal" "$BASHPID"
  fi
  return "$status"
}

# __q_define NAME: the function NAME and its alias, bound to the program.
__q_define() {
  local name=$1 program=${Q_PROGRAM-} here
  if [[ ! $name =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]]; then
    printf 'q.bash: %q cannot name a function\n' "$name" >&2
    return 2
  fi
  if [[ -z $program ]]; then
    here=${BASH_SOURCE[0]}
    if [[ $here == */* ]]; then
      here=${here%/*}
    else
      here=.
    fi
    [[ $here == /* ]] || here=$PWD/$here
    if [[ $here == */share/q && -x $here/../../bin/q ]]; then
      program=$here/../../bin/q
    else
      program=$(type -P q) || program=''
    fi
  fi
  if [[ -n $program && $program != /* ]]; then
    program=$PWD/$program
  fi
  if [[ -z $program || -d $program || ! -x $program ]]; then
    printf 'q.bash: no program q found; set Q_PROGRAM to its path\n' >&2
    return 1
  fi
  unalias -- "$name" 2>/dev/null
  # Only this file's own text and the %q-quoted path are evaluated.
  eval "function $name { __q_run $(printf '%q' "$program") \"\$@\"; }"
  # The name is meant to expand now, once.
  # shellcheck disable=SC2139
  alias -- "$name=__q_glob_off; $name"
}

# Sourced with no arguments, bash leaves the caller's in $1 and records the
# file itself as the only argument of this frame.
if [[ ${BASH_ARGC[0]-} == 1 && ${BASH_ARGV[0]-} == "${BASH_SOURCE[0]}" ]]; then
  __q_define q
else
  __q_define "${1:-q}"
fi
