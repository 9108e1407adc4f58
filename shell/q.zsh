# q.zsh: loaded by zsh, defines the function q that runs the program q and
# makes its change of directory last in this shell. Load it from ~/.zshrc
# with `eval "$(q-chdir --init zsh)"`, or source this file (`source q.zsh j`
# defines j instead of q; zsh gives a file sourced with no arguments those of
# its caller, so a script or function that has arguments of its own names
# the function: source q.zsh q).
#
# A process cannot move its parent shell, so the program hands its result
# over in the file named by Q_CWD_FILE: the host path of the final directory,
# a NUL, every drive's current directory in DOS form (the value for
# Q_DRIVE_DIRS), a NUL, the keys typed during the walk that the program read
# but did not use, a NUL. The function reads the fields as data, never as
# code, changes directory with cd (so `cd -` goes back), exports
# Q_DRIVE_DIRS for the next call, and gives the keys to the line editor when
# it next starts (zle -U), which reads them as if they were typed then.
#
# The program run is Q_PROGRAM when that is set at load time, else the
# program whose `q-chdir --init zsh` printed this text, else bin/q-chdir
# beside the share/q-chdir folder holding this file, else q-chdir on the
# PATH. (The program is q-chdir because Debian's python3-q-text-as-data
# ships a /usr/bin/q; the function is q.) An alias q of the user's, which
# would stand in front of the function, is replaced, with a line that says
# so.
#
# "*" and "?" are the program's own wildcards: the name is also an alias to
# `noglob NAME`, so `q *doc` hands *doc over as typed and no option of the
# user's changes. Called from a script, where aliases are off, quote them.

# __q_run PROGRAM [ARGUMENT...]: one call of the program. Leaves in
# __q_target the directory to change to, if any, and in __q_signal a hangup
# or terminate that came meanwhile; __q_finish acts on both, outside, under
# the user's own options (AUTO_PUSHD and the like) and traps.
__q_run() {
  emulate -L zsh
  local program=$1
  shift
  local file shell=$sysparams[pid]
  typeset -g __q_target='' __q_signal=''
  file=$(command mktemp "${TMPDIR:-/tmp}/q.XXXXXXXXXX") || return 1
  # Until the file is gone (these traps are local to the function): a Ctrl-C
  # is the program's to answer (it ends as a break does and hands over what
  # it did), so the shell only waits for it; a hangup or a terminate is
  # obeyed once the file is removed.
  trap ':' INT
  trap '__q_signal=HUP' HUP
  trap '__q_signal=TERM' TERM
  # Stopped (Ctrl-Z), the call becomes a job, which fg then goes on with in
  # a process of its own: there the file is left to this shell, which
  # makes the move at the prompt after the job ends, as the call would have.
  typeset -g __q_stopped=$file
  Q_CWD_FILE=$file Q_OLDPWD=${OLDPWD-} "$program" "$@"
  local result=$?
  (( sysparams[pid] == shell )) || return $result
  __q_stopped=''
  __q_read_hand_off $file
  return $result
}

# __q_read_hand_off FILE: what the program wrote to FILE, which then goes:
# the directory for __q_finish in __q_target, the drives, the keys.
__q_read_hand_off() {
  emulate -L zsh
  local dir drive_dirs typed
  {
    if IFS= read -r -d '' dir && IFS= read -r -d '' drive_dirs; then
      export Q_DRIVE_DIRS="$drive_dirs"
      if [[ -n $dir && ! $dir -ef . ]]; then
        __q_target=$dir
      fi
      # A program that writes no third field kept no keys.
      if IFS= read -r -d '' typed && [[ -n $typed ]]; then
        typeset -g __q_typed=${__q_typed-}$typed
      fi
    fi
  } <"$1"
  command rm -f -- "$1"
}

# __q_stopped_walk_ended: before a prompt, the move of a call that was
# stopped, once its job has ended; a file the job never wrote (it was
# killed) goes when no job is left.
__q_stopped_walk_ended() {
  local result=$?
  [[ -n ${__q_stopped-} ]] || return $result
  if [[ -s $__q_stopped ]] || (( ${#jobstates} == 0 )); then
    typeset -g __q_target='' __q_signal=''
    __q_read_hand_off $__q_stopped
    __q_stopped=''
    __q_finish 0
  fi
  return $result
}

# __q_finish STATUS: the change of directory __q_run found, then any signal
# it held back; returns STATUS, or the failure of cd.
__q_finish() {
  local result=$1
  if [[ -n ${__q_target-} ]]; then
    builtin cd -- "$__q_target" || result=$?
  fi
  unset __q_target
  if [[ -n ${__q_signal-} ]]; then
    kill -s "$__q_signal" "${sysparams[pid]}"
  fi
  unset __q_signal
  return "$result"
}

# __q_define NAME: the function NAME and its alias, bound to the program.
__q_define() {
  emulate -L zsh
  local name=$1 program=${Q_PROGRAM:-${__q_init_program-}} here=${2:+${2:a:h}} replaced
  if [[ ! $name =~ '^[A-Za-z_][A-Za-z0-9_]*$' ]]; then
    print -r -- "q.zsh: ${(q+)name} cannot name a function" >&2
    return 2
  fi
  if [[ -z $program && $here == */share/q-chdir && -x $here/../../bin/q-chdir ]]; then
    program=$here/../../bin/q-chdir
  fi
  if [[ -z $program ]]; then
    program=${commands[q-chdir]-}
  fi
  if [[ -n $program && $program != /* ]]; then
    program=$PWD/$program
  fi
  if [[ -z $program || -d $program || ! -x $program ]]; then
    print -r -- 'q.zsh: no program q-chdir found; set Q_PROGRAM to its path' >&2
    return 1
  fi
  # This file's own alias, from a load before, goes quietly.
  replaced=${aliases[$name]-}
  if [[ -n $replaced && $replaced != "noglob $name" ]]; then
    print -r -- "q.zsh: the function $name replaces the alias $name=${(q+)replaced}" >&2
  fi
  unalias -- "$name" 2>/dev/null
  # Only this file's own text and the quoted path are evaluated.
  eval "function $name { __q_run ${(q)program} \"\$@\"; __q_finish \$?; }"
  alias -- "$name=noglob $name"
  # Completion needs compinit, which ~/.zshrc runs before loading this.
  eval "function __q_complete_$name { __q_complete ${(q)program}; }"
  if (( $+functions[compdef] )); then
    compdef "__q_complete_$name" "$name"
  fi
}

# __q_complete PROGRAM: Tab after one of the names defined here. A word that
# is a path (it holds "/" or begins with "." or "~"), or no word yet,
# completes as cd's does: directories. A word otherwise comes from the
# program's own search, from where the words before it lead (q usr sh<Tab>:
# what `q usr sh` would enter), as `q --list` writes it: the nearest matches
# first and in that order, at most a screenful of them, within
# Q_COMPLETE_MS milliseconds (200), so that the prompt never waits long.
__q_complete() {
  local program=$1 word=${(Q)PREFIX} max=22
  # Read as a number only: arithmetic would run what a subscript holds.
  [[ ${LINES-} == <1-99999> ]] && max=$(( 10#$LINES - 2 ))
  # The components before this one, as typed less their quoting.
  local -a before
  before=(${(Q)words[2,CURRENT-1]})
  if (( CURRENT < 2 )) || [[ -z $word || $word == */* || $word == [.~]* || $word == -* ||
    -n ${(M)before:#-*} ]]; then
    _path_files -/
    return
  fi
  (( max >= 1 )) || max=1
  local -a paths
  paths=("${(@0)$(Q_PROGRESS=0 $program --list -0 --spelling --max $max \
    --time-limit ${Q_COMPLETE_MS:-200} -- $before $word </dev/null 2>/dev/null)}")
  paths=(${paths:#})
  (( $#paths )) || return 1
  # -U: the paths stand for the word, which none of them begins with; -V:
  # in the search's order. Several share no more than their beginning, which
  # would replace the word typed with a part of a path: the nearest, where
  # q would go, comes instead, the others listed, and Tab goes through them.
  compadd -U -V q-matches -- $paths
  (( $#paths == 1 )) || compstate[insert]=menu
}

# __q_give_back: at the start of the line editor, the keys a call kept, read
# as if typed now (an Enter among them runs what stands before it).
__q_give_back() {
  if [[ -n ${__q_typed-} ]]; then
    zle -U -- "$__q_typed"
    __q_typed=''
  fi
}

# __q_tab: Tab. In a call of one of the functions defined here, completion
# alone: zsh's own Tab first spreads a wildcard over the files here (q *ox
# became q fox), which the function's completion would have searched for.
# Elsewhere, zsh's Tab.
__q_tab() {
  emulate -L zsh
  local -a words
  words=(${(z)LBUFFER})
  local at=$#words
  while (( at >= 1 )) && [[ $words[at] != (\;|\||\|\||\&\&|\&|\(|\{|$'\n') ]]; do
    (( at-- ))
  done
  if (( $+functions[__q_complete_${words[at+1]-}] )); then
    zle complete-word
  else
    zle expand-or-complete
  fi
}

zmodload -F zsh/system p:sysparams
zmodload -F zsh/parameter p:jobstates
if [[ -o interactive ]] && autoload -Uz add-zsh-hook 2>/dev/null; then
  add-zsh-hook precmd __q_stopped_walk_ended
fi
if [[ -o interactive ]] && autoload -Uz add-zle-hook-widget 2>/dev/null; then
  zle -N __q_give_back
  add-zle-hook-widget line-init __q_give_back
  zle -N __q_tab
  local __q_map
  for __q_map in emacs viins; do
    [[ $(bindkey -M $__q_map '^I') == *' expand-or-complete' ]] && bindkey -M $__q_map '^I' __q_tab
  done
  unset __q_map
fi
# Run from its own file, the text may be given a name: `source q.zsh j`.
# Evaluated from `eval "$(q-chdir --init zsh)"`, $1 is whatever the eval's caller
# had, and %x names that caller's file, which does not define __q_define.
() {
  emulate -L zsh
  local file=${(%):-%x}
  if [[ -f $file ]] && command grep -q '^__q_define()' -- "$file" 2>/dev/null; then
    __q_define "${1:-q}" "$file"
  else
    __q_define q ''
  fi
} "$@"
unset __q_init_program
