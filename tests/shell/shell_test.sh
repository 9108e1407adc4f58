#!/usr/bin/env bash
# shell_test.sh SHELL PROGRAM: the shell function of SHELL (bash, zsh or
# fish) with the program PROGRAM, over a fresh tree of awkward names: the
# case table, then signals arriving during a call, then the refusals of the
# shell file. Prints each failure; exits 1 when there is one.
set -euo pipefail
shell=$1
program=$(realpath -- "$2")
here=$(realpath -- "$(dirname -- "$0")")
shell_file=$(realpath -- "$here/../../shell/q.$shell")
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
"$here/make_tree.sh" "$scratch/tree"
mkdir "$scratch/tmp"
export TMPDIR=$scratch/tmp
export Q_DRIVES="C=$scratch/tree/c;D=$scratch/tree/d"
unset Q_DRIVE_DIRS
failures=0

fail() {
  printf 'not ok: %s: %s\n' "$shell" "$1"
  failures=$((failures + 1))
}

Q_PROGRAM=$program "$shell" "$here/run_cases.$shell" "$scratch/tree" "$here/cases.txt" \
  "$shell_file" || failures=$((failures + 1))

# A signal that comes while the program runs: after a Ctrl-C (which the
# program answers as a break) the call goes on and changes directory; after a
# terminate or a hangup the shell obeys, once the file is removed. The same
# command text serves the three shells.
export Q_REAL_PROGRAM=$program
for signal in INT TERM HUP; do
  status=0
  seen=$(cd "$scratch/tree/c/start" &&
    Q_PROGRAM=$here/interrupting_q Q_TEST_SIGNAL=$signal "$shell" -c \
      "source '$shell_file' qi; qi with; cat .id" 2>&1) || status=$?
  case $signal in
    INT) [[ $seen == blank && $status -eq 0 ]] || fail "INT: saw '$seen', status $status" ;;
    *) [[ -z $seen && $status -ne 0 || -z $seen && $shell == fish ]] ||
      fail "$signal: saw '$seen', status $status" ;;
  esac
  [[ -z $(ls -A "$TMPDIR") ]] || fail "$signal: left $(ls -A "$TMPDIR")"
done

# The shell file refuses a name that cannot be a function's, and a program
# it cannot find; either way it defines nothing, and `type q` fails.
refusal() { # refusal WHAT MESSAGE SOURCE-ARGUMENTS [VARIABLE=VALUE...]
  local what=$1 message=$2 arguments=$3 seen status=0
  shift 3
  seen=$(env "$@" "$shell" -c "source '$shell_file' $arguments; type q" 2>&1) || status=$?
  [[ $status -ne 0 && $seen == *"$message"* && $seen != *"q is a"* ]] ||
    fail "$what: saw '$seen', status $status"
}
refusal "a bad name" "cannot name a function" "'bad name'" Q_PROGRAM="$program"
refusal "no program" "no program q-chdir found" "" -u Q_PROGRAM PATH=/usr/bin:/bin

# Tried before it is installed: loaded from what the built program prints,
# with no Q_PROGRAM and no q-chdir on the PATH, from a folder whose name a
# shell must have quoted, the function runs that program.
mkdir "$scratch/it's a build"
cp -- "$program" "$scratch/it's a build/q-chdir"
# shellcheck disable=SC2016 # the lines are the shells' own
declare -A try=([bash]='eval "$("$P" --init bash)"' [zsh]='eval "$("$P" --init zsh)"'
  [fish]='$P --init fish | source')
seen=$(cd "$scratch/tree/c/start" && env -u Q_PROGRAM PATH=/usr/bin:/bin \
  P="$scratch/it's a build/q-chdir" "$shell" -c "${try[$shell]}; q sub; cat .id" 2>&1) || true
[[ $seen == sub ]] || fail "loaded from the build's --init: saw '$seen'"

# An alias q of the user's stands in front of the function: loading the
# shell file, as `q-chdir --init SHELL` prints it, replaces it and says so in
# one line; loading it again says nothing more, and q is the function.
# shellcheck disable=SC2016 # the lines are the shells' own
declare -A load_twice=([bash]='alias q="echo alias"; eval "$("$P" --init bash)"; eval "$("$P" --init bash)"'
  [zsh]='alias q="echo alias"; eval "$("$P" --init zsh)"; eval "$("$P" --init zsh)"'
  [fish]='alias q="echo alias"; $P --init fish | source; $P --init fish | source')
seen=$(cd "$scratch/tree/c/start" && P=$program "$shell" -c "${load_twice[$shell]}; q sub; cat .id" 2>&1) || true
[[ $seen == *"replaces the alias q="*$'\n'sub && $(grep -c 'replaces' <<<"$seen") -eq 1 ]] ||
  fail "an alias q: saw '$seen'"

[[ $failures -eq 0 ]] || exit 1
echo "ok: $shell"
