#!/usr/bin/env bash
# prompt_test.sh SHELL PROGRAM: the function loaded in an interactive SHELL
# (bash, zsh or fish) in a pseudo-terminal (script(1)), and the lines of
# prompt_cases.txt typed at its prompt as a person types them, each ended by
# Enter. Before each prompt the shell shows <STATUS ID>: the status of the
# line and the .id of the directory it stands in. Prints each failure; exits
# 1 when there is one.
set -euo pipefail
export LC_ALL=C.UTF-8
shell=$1
program=$(realpath -- "$2")
here=$(realpath -- "$(dirname -- "$0")")
shell_file=$(realpath -- "$here/../../shell/q.$shell")
letter=${shell:0:1}
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
tree=$scratch/tree
"$here/make_tree.sh" "$tree"
mkdir "$scratch/tmp"
export Q_DRIVES="C=$tree/c;D=$tree/d" Q_PROGRAM=$program TMPDIR=$scratch/tmp
export TERM=xterm HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
unset Q_DRIVE_DIRS
failures=0

# Each shell's start-up: the mark before each prompt, then the function.
# shellcheck disable=SC2016 # the texts are the shells' own
case $shell in
  bash)
    printf '%s\n' 'PS1="$ " HISTFILE=/dev/null' \
      'PROMPT_COMMAND='\''printf "<%s %s>\n" "$?" "$(cat .id 2>/dev/null || echo none)"'\' \
      "source '$shell_file'" >"$scratch/bashrc"
    command=(bash --noprofile --rcfile "$scratch/bashrc" -i)
    ;;
  zsh)
    mkdir "$scratch/zsh"
    printf '%s\n' 'PS1="$ "' \
      'precmd() { print -r -- "<$? $(cat .id 2>/dev/null || echo none)>" }' \
      "source '$shell_file' q" >"$scratch/zsh/.zshrc"
    export ZDOTDIR=$scratch/zsh
    command=(zsh -d -i)
    ;;
  fish)
    # fish marks after each line, not before each prompt: hence a first mark.
    printf '%s\n' 'set -g fish_greeting' "function fish_prompt; echo -n '\$ '; end" \
      'function __mark --on-event fish_postexec' '    set -l s $status' \
      '    printf "<%s %s>\n" $s (cat .id 2>/dev/null; or echo none)' 'end' \
      "source '$shell_file'" 'echo "<0 none>"' >"$scratch/config.fish"
    command=(fish --private --no-config -C "source '$scratch/config.fish'")
    ;;
esac
coproc SHELL_UNDER_TEST { script -qec "$(printf '%q ' "${command[@]}")" /dev/null 2>&1; }
exec {from_shell}<&"${SHELL_UNDER_TEST[0]}" {to_shell}>&"${SHELL_UNDER_TEST[1]}"

seen=''
mark_status='' mark_id=''
# Reads what the terminal shows until the next mark, and takes the status
# and the .id from it; the read gives up after a while of silence, so a
# shell that hangs fails the test instead of stopping it.
wait_for_mark() {
  local char mark='<([0-9]+) ([a-z]+)>'
  while ! [[ $seen =~ $mark ]]; do
    IFS= read -r -N 1 -t 20 char <&"$from_shell" || return 1
    seen+=$char
  done
  mark_status=${BASH_REMATCH[1]} mark_id=${BASH_REMATCH[2]}
  seen=${seen%"${BASH_REMATCH[0]}"*}
}

# Types a line and then Enter, and waits for the mark that follows it.
type_line() {
  seen=''
  printf '%s' "$1" >&"$to_shell"
  printf '\r' >&"$to_shell"
  wait_for_mark || { printf 'not ok: %s: %s: no answer; saw %q\n' "$shell" "$1" "$seen"; exit 1; }
}

# The mark before the first prompt.
wait_for_mark || { printf 'not ok: %s: no first prompt; saw %q\n' "$shell" "$seen"; exit 1; }

fail() {
  printf 'not ok: %s: %s (from %s): %s\n' "$shell" "$typed" "$start" "$1"
  failures=$((failures + 1))
}

while read -r shells start status id output typed; do
  [[ -z $shells || $shells == '#'* || $shells != *$letter* ]] && continue
  # A pattern the echo of the typed line could match would prove nothing.
  [[ $output == - || ! $typed =~ $output ]] || { fail "the pattern $output matches the line"; continue; }
  type_line "cd -- '$tree/$start'"
  type_line "$typed"
  [[ $mark_status == "$status" && $mark_id == "$id" ]] ||
    fail "status $mark_status in $mark_id, not status $status in $id; saw $(printf %q "$seen")"
  [[ $output == - || $seen =~ $output ]] || fail "no $output in $(printf %q "$seen")"
  left=$(cd "$TMPDIR" && find . -name 'q.*')
  [[ -z $left ]] || fail "left behind: $left"
done <"$here/prompt_cases.txt"

printf 'exit\r' >&"$to_shell"
wait "$SHELL_UNDER_TEST_PID" || true
[[ $failures -eq 0 ]] || exit 1
echo "ok: $shell prompt"
