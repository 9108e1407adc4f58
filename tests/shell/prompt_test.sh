#!/usr/bin/env bash
# prompt_test.sh SHELL PROGRAM: the function loaded and used at an
# interactive prompt of SHELL (bash, zsh or fish) in a pseudo-terminal
# (script(1)), lines typed as a person types them: unquoted wildcards reach
# the program as typed (bash's and zsh's alias, fish's abbreviation), and
# afterwards the same words typed for another command are the shell's own
# wildcards again. Prints each failure; exits 1 when there is one.
set -euo pipefail
export LC_ALL=C
shell=$1
program=$(realpath -- "$2")
here=$(realpath -- "$(dirname -- "$0")")
shell_file=$(realpath -- "$here/../../shell/q.$shell")
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
"$here/make_tree.sh" "$scratch/tree"
export Q_DRIVES="C=$scratch/tree/c;D=$scratch/tree/d" Q_PROGRAM=$program
export TERM=xterm HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
unset Q_DRIVE_DIRS
failures=0

case $shell in
  bash) command='bash --norc --noprofile -i' ;;
  zsh) command='zsh -f -i' ;;
  fish) command='fish --private --no-config -C "set -g fish_greeting"' ;;
esac
cd "$scratch/tree/c/start"
coproc SHELL_UNDER_TEST { script -qec "$command" /dev/null 2>&1; }

seen=''
# Reads what the terminal shows until it holds the pattern (a bash regular
# expression); the read gives up after a while of silence, so a shell that
# hangs fails the test instead of stopping it.
wait_for() {
  local char
  while ! [[ $seen =~ $1 ]]; do
    IFS= read -r -N 1 -t 20 char <&"${SHELL_UNDER_TEST[0]}" || return 1
    seen+=$char
  done
}

# Types a line, whole, and waits until its output appears. Each line ends
# by showing a word between < and > (the .id of where the shell stands),
# which the echo of the typed line itself never shows.
type_line() { # type_line TEXT EXPECTED-OUTPUT
  seen=''
  printf '%s\r' "$1" >&"${SHELL_UNDER_TEST[1]}"
  wait_for "<[a-z]+>" || { printf 'not ok: %s: %s: no answer; saw %q\n' "$shell" "$1" "$seen"; exit 1; }
  [[ $seen =~ $2 ]] || {
    printf 'not ok: %s: %s: expected %s; saw %q\n' "$shell" "$1" "$2" "$seen"
    failures=$((failures + 1))
  }
}

# shellcheck disable=SC2016 # the lines are typed into the shell under test
{
  type_line "source '$shell_file' ; echo \"<\"\"ready>\"" '<ready>'
  type_line 'q *ox ; echo "<$(cat .id)>"' '<box>'
  type_line 'cd - >/dev/null ; echo b?x ; echo "<$(cat .id)>"' 'bax.*<start>'
  type_line 'q b?x ; echo "<$(cat .id)>"' '<box>'
}
printf 'exit\r' >&"${SHELL_UNDER_TEST[1]}"
wait "$SHELL_UNDER_TEST_PID" || true
[[ $failures -eq 0 ]] || exit 1
echo "ok: $shell prompt"
