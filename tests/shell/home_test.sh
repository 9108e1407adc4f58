#!/usr/bin/env bash
# home_test.sh SHELL PROGRAM: the shell function of SHELL (bash, zsh or fish)
# with the program PROGRAM in a small developer's home: two projects with
# the same inner names, a project and its worktree, a node_modules, names
# elsewhere that a walk from the home meets first. Runs home_cases.txt, one
# call a line; prints each failure and exits 1 when there is one.
set -euo pipefail
shell=$1
program=$(realpath -- "$2")
here=$(realpath -- "$(dirname -- "$0")")
shell_file=$(realpath -- "$here/../../shell/q.$shell")
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
home=$scratch/home
add() { # add ID PATH-UNDER-HOME
  mkdir -p -- "$home/$2"
  printf '%s\n' "$1" >"$home/$2/.id"
}
add home .
add projects projects
add a projects/client-a
add a-build projects/client-a/build
add a-nm projects/client-a/node_modules
add a-typescript projects/client-a/node_modules/typescript
add a-src projects/client-a/src
add a-hooks projects/client-a/src/hooks
add a-types projects/client-a/src/types
add a-venv projects/client-a/.venv
add b projects/client-b
add b-nm projects/client-b/node_modules
add b-src projects/client-b/src
add api projects/api
add api-lib projects/api/packages/lib
add hotfix projects/api-hotfix
add hf-lib projects/api-hotfix/packages/lib
add web projects/web-frontend
add wf-src projects/web-frontend/src
add wf-hooks projects/web-frontend/src/hooks
add tmp-build tmp/build
mkdir "$scratch/tmp"
export TMPDIR=$scratch/tmp Q_DRIVES="C=$home" Q_PROGRAM=$program
unset Q_DRIVE_DIRS Q_ORDER
# The status as each shell's own code names it, expanded there, not here.
# shellcheck disable=SC2016
status_word='$?'
# shellcheck disable=SC2016
[[ $shell == fish ]] && status_word='$status'
failures=0
while read -r start expect status err words; do
  [[ -z $start || $start == '#'* ]] && continue
  if [[ $err == - ]]; then
    err=''
  else
    err="q: ${err//_/ }"
    err=${err//|/$'\n'q: }
    err=${err//@/$home}
  fi
  seen=$(cd "$home/$start" &&
    "$shell" -c "source '$shell_file'; q $words 2>'$scratch/err'; echo $status_word; cat .id")
  wanted="$status"$'\n'"$expect"
  [[ $seen == "$wanted" ]] || {
    printf 'not ok: %s: q %s (from %s): saw %s, not %s\n' "$shell" "$words" "$start" \
      "${seen//$'\n'/ }" "${wanted//$'\n'/ }"
    failures=$((failures + 1))
  }
  [[ $(<"$scratch/err") == "$err" ]] || {
    printf 'not ok: %s: q %s: wrote "%s", not "%s"\n' "$shell" "$words" "$(<"$scratch/err")" "$err"
    failures=$((failures + 1))
  }
done <"$here/home_cases.txt"
[[ $failures -eq 0 ]] || exit 1
echo "ok: $shell"
