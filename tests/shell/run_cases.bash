# run_cases.bash TREE CASES SHELL_FILE: the case table in bash, with the
# function that SHELL_FILE defines.
# Runs it twice: with bash's options as it starts, then with the user's
# options set otherwise (no pathname expansion, nounset, failglob, a trap on
# INT), which every call must leave as they were. Prints each failure;
# exits 1 when there is one.
tree=$1 cases=$2 shell_file=$3
out=$TMPDIR/../out
failures=0
# shellcheck source=/dev/null
source "$shell_file"

fail() {
  printf 'not ok: bash: %s (from %s): %s\n' "$command" "$start" "$1"
  failures=$((failures + 1))
}

# What a call must not change: the options and the traps.
user_state() {
  printf '%s\n' "$-" "$(shopt -p)" "$(trap -p)"
}

# The .id of the directory that $PWD names.
id_here() {
  local id=''
  IFS= read -r id <"$PWD/.id"
  printf '%s' "$id"
}

run_table() {
  unset Q_DRIVE_DIRS
  local start expect dirs shells command before start_id left
  while IFS=' ' read -r -u 3 start expect dirs shells command; do
    [[ -z $start || $start == '#'* || $shells != *b* ]] && continue
    builtin cd -- "$tree/$start" || return 1
    start_id=$(id_here)
    before=$(user_state)
    eval "$command" </dev/null >"$out" 2>&1
    [[ -s $out ]] && fail "wrote: $(<"$out")"
    [[ $PWD -ef . ]] || fail "\$PWD is $PWD, the process stands elsewhere"
    [[ $(id_here) == "$expect" ]] || fail "in $(id_here), not $expect"
    [[ $(user_state) == "$before" ]] || fail "options or traps changed: $(user_state)"
    [[ -n ${Q_DRIVE_DIRS-} && $(printenv Q_DRIVE_DIRS) == "$Q_DRIVE_DIRS" ]] ||
      fail "Q_DRIVE_DIRS not exported"
    [[ $dirs == - || ${Q_DRIVE_DIRS-} == "$dirs" ]] || fail "Q_DRIVE_DIRS is ${Q_DRIVE_DIRS-}"
    left=$(ls -A "$TMPDIR")
    [[ -z $left && -z $(find "$tree" -name pwned) ]] ||
      fail "left behind: $left $(find "$tree" -name pwned)"
    builtin cd - >/dev/null || fail "cd - failed"
    [[ $(id_here) == "$start_id" ]] || fail "cd - went to $(id_here)"
  done 3<"$cases"
}

run_table
set -f -u
shopt -s failglob
trap 'echo the user trap ran' INT
run_table
[[ $failures -eq 0 ]] || exit 1
