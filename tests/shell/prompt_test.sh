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

# The function qw runs waiting_q, which lets the test type on while "q" runs.
export Q_REAL_PROGRAM=$program Q_TEST_STARTED=$scratch/started Q_TEST_TYPED=$scratch/typed
waiting=$here/waiting_q

# Each shell's start-up: the mark before each prompt, then q loaded as its
# user's rc file loads it, and qw sourced from the shell file.
# shellcheck disable=SC2016 # the texts are the shells' own
case $shell in
  bash)
    printf '%s\n' 'PS1="$ " HISTFILE=/dev/null' \
      'PROMPT_COMMAND='\''printf "<%s %s>\n" "$?" "$(cat .id 2>/dev/null || echo none)"'\' \
      'eval "$("$Q_PROGRAM" --init bash)"' \
      "Q_PROGRAM='$waiting' source '$shell_file' qw" >"$scratch/bashrc"
    command=(bash --noprofile --rcfile "$scratch/bashrc" -i)
    ;;
  zsh)
    mkdir "$scratch/zsh"
    printf '%s\n' 'PS1="$ "' \
      'precmd() { print -r -- "<$? $(cat .id 2>/dev/null || echo none)>" }' \
      'autoload -Uz compinit && compinit -u -D' \
      'eval "$("$Q_PROGRAM" --init zsh)"' \
      "Q_PROGRAM='$waiting' source '$shell_file' qw" >"$scratch/zsh/.zshrc"
    export ZDOTDIR=$scratch/zsh
    command=(zsh -d -i)
    ;;
  fish)
    # fish marks after each line, not before each prompt: hence a first mark.
    printf '%s\n' 'set -g fish_greeting' "function fish_prompt; echo -n '\$ '; end" \
      'function __mark --on-event fish_postexec' '    set -l s $status' \
      '    printf "<%s %s>\n" $s (cat .id 2>/dev/null; or echo none)' 'end' \
      '$Q_PROGRAM --init fish | source' \
      "Q_PROGRAM='$waiting' source '$shell_file' qw" 'echo "<0 none>"' >"$scratch/config.fish"
    command=(fish --private --no-config -C "source '$scratch/config.fish'")
    ;;
esac
coproc SHELL_UNDER_TEST { script -qec "$(printf '%q ' "${command[@]}")" /dev/null 2>&1; }
exec {from_shell}<&"${SHELL_UNDER_TEST[0]}" {to_shell}>&"${SHELL_UNDER_TEST[1]}"

seen=''
mark_status='' mark_id=''
# How the terminal answers a status request (ESC [ 5 n): "now" as terminals
# do, ESC [ 0 n, all is well; "late", the same 1.5 s later; "fault",
# ESC [ 3 n; "never".
answer=now
answer_status_request() {
  case $answer in
    now) printf '\e[0n' >&"$to_shell" ;;
    late) { sleep 1.5 && printf '\e[0n' >&"$to_shell"; } & ;;
    fault) printf '\e[3n' >&"$to_shell" ;;
  esac
  requests=$((requests + 1))
}
requests=0
# Reads what the terminal shows until the next mark, and takes the status
# and the .id from it; the read gives up after a while of silence, so a
# shell that hangs fails the test instead of stopping it. It answers each
# status request.
wait_for_mark() {
  local char mark='<([0-9]+) ([a-z]+)>'
  while ! [[ $seen =~ $mark ]]; do
    IFS= read -r -N 1 -t 20 char <&"$from_shell" || return 1
    seen+=$char
    [[ $seen == *$'\e[5n' ]] && answer_status_request
  done
  mark_status=${BASH_REMATCH[1]} mark_id=${BASH_REMATCH[2]}
  seen=${seen%"${BASH_REMATCH[0]}"*}
}

# Types a line and then Enter, and waits for the mark that follows it. A
# " ⏎ " in the line is an Enter typed within it, for a line that goes on,
# and a "⇥" the Tab key.
type_line() {
  seen=''
  local line=${1// ⏎ /$'\r'}
  printf '%s' "${line//⇥/$'\t'}" >&"$to_shell"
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
  left=$(cd "$TMPDIR" && find . -name 'q.*'; find "$tree" -name pwned)
  [[ -z $left ]] || fail "left behind: $left"
done <"$here/prompt_cases.txt"

# Reads what the terminal shows until it has shown TEXT and then the end of
# a line; false after a while of silence.
wait_for_line_of() {
  local char
  while [[ $seen != *"$1"[$'\r\n']* ]]; do
    IFS= read -r -N 1 -t 20 char <&"$from_shell" || return 1
    seen+=$char
  done
}

# Two lines typed while q walks (qw waits until they are typed): q reads
# them as it watches for Esc, and the function gives them back, so they run
# afterwards, in order (fish runs both lines as one command line). q starts
# only once the terminal has echoed both lines, Enter and all: script(1)
# passes keys on in its own time, and keys that came after q ended would
# run all the same, read by the shell itself.
typed_ahead_lines_run() {
  typed='qw nothere, then two lines' start=c/start
  type_line "cd -- '$tree/$start'"
  seen=''
  printf 'qw nothere\r' >&"$to_shell"
  for _ in {1..400}; do
    [[ -e $Q_TEST_STARTED ]] && break
    sleep 0.05
  done
  [[ -e $Q_TEST_STARTED ]] || { fail "qw never started; saw $(printf %q "$seen")"; return; }
  printf 'echo ahead | tr a-z A-Z\recho more | tr a-z A-Z\r' >&"$to_shell"
  if ! wait_for_line_of 'echo more | tr a-z A-Z'; then
    fail "the terminal did not echo the lines typed; saw $(printf %q "$seen")"
    return
  fi
  : >"$Q_TEST_TYPED"
  if ! wait_for_mark; then
    fail "no answer; saw $(printf %q "$seen")"
    return
  fi
  [[ $mark_status == 1 ]] || fail "the miss ended with status $mark_status"
  local after=''
  seen=''
  while [[ ! $after =~ AHEAD.*MORE ]] && wait_for_mark; do
    after+=$seen
    seen=''
  done
  [[ $after =~ AHEAD.*MORE && $mark_id == start ]] ||
    fail "the lines typed during the walk did not run in order; saw $(printf %q "$after$seen")"
}
typed_ahead_lines_run

# An offer answered as a person answers it, once it shows: Esc, q and
# Ctrl-D stay where the line began (status 1), Enter and y enter, c goes on
# (and nothing else fits: status 1).
offer_answered() { # offer_answered KEY-NAME KEY STATUS ID
  typed="q zqdir /a, then $1" start=c/start
  type_line "cd -- '$tree/$start'"
  seen=''
  printf 'q zqdir /a\r' >&"$to_shell"
  local char
  while [[ $seen != *'zqdir>'* ]]; do
    IFS= read -r -N 1 -t 20 char <&"$from_shell" || { fail "no offer; saw $(printf %q "$seen")"; return; }
    seen+=$char
  done
  printf '%s' "$2" >&"$to_shell"
  wait_for_mark || { fail "no answer; saw $(printf %q "$seen")"; return; }
  [[ $mark_status == "$3" && $mark_id == "$4" ]] ||
    fail "status $mark_status in $mark_id, not status $3 in $4; saw $(printf %q "$seen")"
}
offer_answered Esc $'\e' 1 start
offer_answered q q 1 start
offer_answered Ctrl-D $'\x04' 1 start
offer_answered Enter $'\r' 0 zqdir
offer_answered y y 0 zqdir
offer_answered c c 1 start

# Reads what the terminal shows until it has asked for its status once more
# than REQUESTS times, answering as set; false after a while of silence.
wait_for_request() {
  local char
  while ((requests <= $1)); do
    IFS= read -r -N 1 -t 20 char <&"$from_shell" || return 1
    seen+=$char
    [[ $seen == *$'\e[5n' ]] && answer_status_request
  done
}

# KEYS typed while qw walks, through to its end (status 1, nothing found);
# ECHOED is how the terminal shows the last of them.
walk_typing_ahead() {
  rm -f -- "$Q_TEST_STARTED" "$Q_TEST_TYPED"
  seen=''
  printf 'qw nothere\r' >&"$to_shell"
  for _ in {1..400}; do
    [[ -e $Q_TEST_STARTED ]] && break
    sleep 0.05
  done
  [[ -e $Q_TEST_STARTED ]] || { fail "qw never started; saw $(printf %q "$seen")"; return 1; }
  printf '%s' "$1" >&"$to_shell"
  wait_for_line_of "$2" || { fail "no echo of the keys; saw $(printf %q "$seen")"; return 1; }
  : >"$Q_TEST_TYPED"
  wait_for_mark || { fail "no answer; saw $(printf %q "$seen")"; return 1; }
  [[ $mark_status == 1 ]] || fail "the miss ended with status $mark_status"
}

# The keys typed during a walk run only at the prompt that follows it: from
# a terminal that never answers, that reports a fault or that answers 1.5 s
# late (a line typed at once runs first), they are dropped at the next
# prompt, and no answer that comes later runs them. The next walk's keys
# are then given back as ever, a wildcard quoted as at Enter.
given_back_only_at_the_next_prompt() {
  local mode all='' asked
  typed='keys typed ahead, the terminal answering late or not at all' start=c/start
  type_line "cd -- '$tree/$start'"
  for mode in never fault late; do
    answer=$mode asked=$requests
    walk_typing_ahead $'echo first | tr a-z A-Z\r' 'echo first | tr a-z A-Z' || return
    all+=$seen
    wait_for_request "$asked" || { fail "$mode: no status request"; return; }
    type_line 'echo between'
    all+=$seen
    answer=now
    [[ $mode == late ]] && sleep 2
    # An answer that no request of this prompt asked for.
    printf '\e[0n' >&"$to_shell"
    type_line 'echo after'
    all+=$seen
    [[ $seen == *$'\rafter\r\n'* ]] || fail "$mode: the line typed then ran as $(printf %q "$seen")"
  done
  [[ $all != *FIRST* ]] || fail "the keys ran after a later prompt: $(printf %q "$all")"
}
[[ $shell != bash ]] || given_back_only_at_the_next_prompt

# A line typed during a walk runs as it would have run typed at the prompt:
# its wildcard goes to q as typed, not spread over the files here.
typed_ahead_wildcard_runs_quoted() {
  typed='q *ox typed during a walk' start=c/start
  type_line "cd -- '$tree/$start'"
  walk_typing_ahead $'q *ox\r' 'q *ox' || return
  wait_for_mark || { fail "the keys did not run; saw $(printf %q "$seen")"; return; }
  [[ $mark_status == 0 && $mark_id == box ]] ||
    fail "the keys given back ended with status $mark_status in $mark_id; saw $(printf %q "$seen")"
}
typed_ahead_wildcard_runs_quoted

# Ctrl-Z during a walk, then fg: the walk goes on, and the move it makes
# lasts, made before the prompt after the job (the mark of fg's own line
# comes before it); bash shows the job as the call typed, fish as the
# program and the arguments typed.
stopped_walk_moves_after_fg() {
  typed='qw box, Ctrl-Z, fg' start=c/start
  type_line "cd -- '$tree/$start'"
  rm -f -- "$Q_TEST_STARTED" "$Q_TEST_TYPED"
  seen=''
  printf 'qw box\r' >&"$to_shell"
  for _ in {1..400}; do
    [[ -e $Q_TEST_STARTED ]] && break
    sleep 0.05
  done
  [[ -e $Q_TEST_STARTED ]] || { fail "qw never started; saw $(printf %q "$seen")"; return; }
  printf '\x1a' >&"$to_shell"
  wait_for_mark || { fail "no prompt after Ctrl-Z; saw $(printf %q "$seen")"; return; }
  type_line jobs
  case $shell in
    bash) [[ $seen =~ Stopped\ +qw\ box ]] ;;
    fish) [[ $seen =~ stopped[[:space:]][^$'\r\n']*/waiting_q\ box ]] ;;
  esac || fail "the job is not shown as typed: $(printf %q "$seen")"
  : >"$Q_TEST_TYPED"
  type_line fg
  type_line true
  [[ $mark_id == box ]] || fail "after fg the shell stands in $mark_id; saw $(printf %q "$seen")"
  left=$(cd "$TMPDIR" && find . -name 'q.*')
  [[ -z $left ]] || fail "left behind: $left"
}
stopped_walk_moves_after_fg

printf 'exit\r' >&"$to_shell"
wait "$SHELL_UNDER_TEST_PID" || true
[[ $failures -eq 0 ]] || exit 1
echo "ok: $shell prompt"
