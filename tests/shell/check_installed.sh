#!/usr/bin/env bash
# check_installed.sh PREFIX: what an installation under PREFIX must hold
# (bin/q, the shell files in share/q, the man page in share/man/man1), and
# that the installed q and each installed shell function run and write the
# help screen: sourced from share/q with no Q_PROGRAM and no q on the PATH,
# and loaded from `q --init SHELL` (which prints the installed file) with
# bin/q on the PATH. Prints each failure; exits 1 when there is one.
set -euo pipefail
prefix=$1
# The default drives, whatever the caller's environment sets.
unset Q_DRIVES Q_DRIVE_DIRS
help_line='Q /HELP           produces this help screen'
failures=0

fail() {
  printf 'not ok: %s\n' "$1"
  failures=$((failures + 1))
}

[[ -x $prefix/bin/q && -f $prefix/bin/q ]] || fail "no program $prefix/bin/q"
for shell in bash zsh fish; do
  [[ -f $prefix/share/q/q.$shell ]] || fail "no $prefix/share/q/q.$shell"
done
man_page=$prefix/share/man/man1/q.1.gz
if [[ -f $man_page ]] && gzip -t "$man_page"; then
  warnings=$(gzip -dc "$man_page" | groff -man -ww -z 2>&1) || fail "groff failed on $man_page"
  [[ -z $warnings ]] || fail "the man page warns: $warnings"
else
  fail "no compressed man page $man_page"
fi

seen=$("$prefix/bin/q" /HELP 2>&1) || true
[[ $seen == *"$help_line"* ]] || fail "bin/q /HELP wrote: $seen"
for shell in bash zsh fish; do
  seen=$(cd / && env -u Q_PROGRAM PATH=/usr/bin:/bin "$shell" -c \
    "source '$prefix/share/q/q.$shell'; q /HELP" 2>&1) || true
  [[ $seen == *"$help_line"* ]] || fail "$shell: q /HELP wrote: $seen"
  cmp -s <("$prefix/bin/q" --init "$shell") "$prefix/share/q/q.$shell" ||
    fail "q --init $shell differs from share/q/q.$shell"
done
# shellcheck disable=SC2016 # the lines are the shells' own
declare -A load=([bash]='eval "$(q --init bash)"' [zsh]='eval "$(q --init zsh)"'
  [fish]='q --init fish | source')
for shell in bash zsh fish; do
  seen=$(cd / && env -u Q_PROGRAM PATH="$prefix/bin:/usr/bin:/bin" "$shell" -c \
    "${load[$shell]}; q /HELP" 2>&1) || true
  [[ $seen == *"$help_line"* ]] || fail "$shell: ${load[$shell]}; q /HELP wrote: $seen"
done
[[ $failures -eq 0 ]]
