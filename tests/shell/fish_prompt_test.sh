#!/usr/bin/env bash
# fish_prompt_test.sh PROGRAM: unquoted wildcards typed at an interactive
# fish prompt, in a pseudo-terminal (script(1)), reach the program as typed
# through the abbreviation of shell/q.fish, while the same words typed for
# another command are still fish's own wildcards. Prints each failure;
# exits 1 when there is one.
set -euo pipefail
export LC_ALL=C
program=$(realpath -- "$1")
here=$(realpath -- "$(dirname -- "$0")")
shell_file=$(realpath -- "$here/../../shell/q.fish")
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
"$here/make_tree.sh" "$scratch/tree"
export Q_DRIVES="C=$scratch/tree/c;D=$scratch/tree/d" Q_PROGRAM=$program
export TERM=xterm HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
unset Q_DRIVE_DIRS
failures=0

cd "$scratch/tree/c/start"
coproc FISH {
  script -qec "fish --private --no-config -C 'set -g fish_greeting; source $shell_file'" /dev/null 2>&1
}

seen=''
# Reads what the terminal shows until it holds the pattern (a bash regular
# expression); the read gives up after a while of silence, so a fish that
# hangs fails the test instead of stopping it.
wait_for() {
  local char
  while ! [[ $seen =~ $1 ]]; do
    IFS= read -r -N 1 -t 20 char <&"${FISH[0]}" || return 1
    seen+=$char
  done
}

# Types a line, whole, at the prompt, and waits until its output appears.
# Each line ends by showing the .id of where fish stands, between < and >.
type_line() { # type_line TEXT EXPECTED-OUTPUT
  seen=''
  printf '%s\r' "$1" >&"${FISH[1]}"
  wait_for "<[a-z]+>" || { printf 'not ok: %s: no answer; saw %q\n' "$1" "$seen"; exit 1; }
  [[ $seen =~ $2 ]] || {
    printf 'not ok: %s: expected %s; saw %q\n' "$1" "$2" "$seen"
    failures=$((failures + 1))
  }
}

wait_for '# ' || wait_for '> ' || { echo "not ok: no fish prompt"; exit 1; }
type_line 'q *ox ; echo "<"(cat .id)">"' '<box>'
type_line 'cd - ; echo b?x ; echo "<"(cat .id)">"' 'bax.*<start>'
type_line 'q b?x ; echo "<"(cat .id)">"' '<box>'
printf 'exit\r' >&"${FISH[1]}"
wait "$FISH_PID" || true
[[ $failures -eq 0 ]] || exit 1
echo "ok: fish prompt"
