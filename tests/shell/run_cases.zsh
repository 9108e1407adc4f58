# run_cases.zsh TREE CASES SHELL_FILE: the case table in zsh, with the
# function that SHELL_FILE defines, typed as at the prompt (aliases on).
# Runs it twice: with zsh's options as it starts, then with the user's
# options set otherwise (NO_GLOB, NO_UNSET, SH_WORD_SPLIT, AUTO_PUSHD, a
# trap on INT), which every call must leave as they were; with AUTO_PUSHD
# the function's cd pushes the start directory as the user's own cd would.
# Prints each failure; exits 1 when there is one.
tree=$1 cases=$2 shell_file=$3
out=$TMPDIR/../out
traps=$TMPDIR/../traps
failures=0
# Sourced with no arguments, a file sees its caller's: hence a caller that
# has none.
() { source "$shell_file" }

fail() {
  print -r -- "not ok: zsh: $command (from $start): $1"
  failures=$((failures + 1))
}

# What a call must not change: the options and the traps (which a
# subshell does not see, hence the file).
user_state() {
  trap >"$traps"
  print -r -- "$(setopt)" "$(<"$traps")"
}

# The .id of the directory that $PWD names.
id_here() {
  local id=''
  IFS= read -r id <"$PWD/.id"
  print -rn -- "$id"
}

run_table() {
  unset Q_DRIVE_DIRS
  local start expect dirs shells command before start_id left stacked
  while IFS=' ' read -r -u 3 start expect dirs shells command; do
    [[ -z $start || $start == '#'* || $shells != *z* ]] && continue
    builtin cd -- "$tree/$start" || return 1
    start_id=$(id_here)
    before=$(user_state)
    stacked=${#dirstack}
    eval "$command" </dev/null >"$out" 2>&1
    [[ -s $out ]] && fail "wrote: $(<"$out")"
    [[ $PWD -ef . ]] || fail "\$PWD is $PWD, the process stands elsewhere"
    [[ $(id_here) == "$expect" ]] || fail "in $(id_here), not $expect"
    [[ $(user_state) == "$before" ]] || fail "options or traps changed: $(user_state)"
    [[ -n ${Q_DRIVE_DIRS-} && $(printenv Q_DRIVE_DIRS) == "$Q_DRIVE_DIRS" ]] ||
      fail "Q_DRIVE_DIRS not exported"
    [[ $dirs == - || ${Q_DRIVE_DIRS-} == "$dirs" ]] || fail "Q_DRIVE_DIRS is ${Q_DRIVE_DIRS-}"
    if [[ -o autopushd ]]; then
      [[ ${#dirstack} -eq $((stacked + 1)) && ${dirstack[1]-} -ef $tree/$start ]] ||
        fail "cd did not push the start directory"
    fi
    left=$(ls -A "$TMPDIR")
    [[ -z $left ]] && [[ -z $(find "$tree" -name pwned) ]] ||
      fail "left behind: $left $(find "$tree" -name pwned)"
    builtin cd - >/dev/null || fail "cd - failed"
    [[ $(id_here) == "$start_id" ]] || fail "cd - went to $(id_here)"
  done 3<"$cases"
}

run_table
setopt noglob nounset shwordsplit autopushd
trap 'echo the user trap ran' INT
run_table
(( failures == 0 )) || exit 1
