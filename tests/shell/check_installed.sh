#!/usr/bin/env bash
# check_installed.sh PREFIX: what an installation under PREFIX must hold
# (bin/q-chdir, the shell files in share/q-chdir, the man page
# share/man/man1/q-chdir.1.gz), and that the installed program and each
# installed shell function run and write the help screen: sourced from
# share/q-chdir with no Q_PROGRAM and no q-chdir on the PATH, and loaded by
# the start-up line the README gives, with bin/q-chdir on the PATH and
# another program q ahead of it there (Debian's python3-q-text-as-data has
# one), which the function stands in front of. Prints each failure; exits 1
# when there is one.
set -euo pipefail
prefix=$1
# The default drives, whatever the caller's environment sets.
unset Q_DRIVES Q_DRIVE_DIRS
help_line='Usage: q [NAME...] [/A]'
failures=0
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT

fail() {
  printf 'not ok: %s\n' "$1"
  failures=$((failures + 1))
}

program=$prefix/bin/q-chdir
[[ -x $program && -f $program ]] || fail "no program $program"
for shell in bash zsh fish; do
  [[ -f $prefix/share/q-chdir/q.$shell ]] || fail "no $prefix/share/q-chdir/q.$shell"
done
man_page=$prefix/share/man/man1/q-chdir.1.gz
if [[ -f $man_page ]] && gzip -t "$man_page"; then
  warnings=$(gzip -dc "$man_page" | groff -man -ww -z 2>&1) || fail "groff failed on $man_page"
  [[ -z $warnings ]] || fail "the man page warns: $warnings"
else
  fail "no compressed man page $man_page"
fi

seen=$("$program" /HELP 2>&1) || true
[[ $seen == *"$help_line"* ]] || fail "bin/q-chdir /HELP wrote: $seen"
for shell in bash zsh fish; do
  seen=$(cd / && env -u Q_PROGRAM PATH=/usr/bin:/bin "$shell" -c \
    "source '$prefix/share/q-chdir/q.$shell'; q /HELP" 2>&1) || true
  [[ $seen == *"$help_line"* ]] || fail "$shell: q /HELP wrote: $seen"
  # The installed file, after the line that names the program.
  cmp -s <("$program" --init "$shell" | tail -n +2) "$prefix/share/q-chdir/q.$shell" ||
    fail "q-chdir --init $shell differs from share/q-chdir/q.$shell"
done

# Another program q, ahead on the PATH.
mkdir "$scratch/other"
printf '#!/bin/sh\necho the other q\n' >"$scratch/other/q"
chmod +x "$scratch/other/q"
# shellcheck disable=SC2016 # the lines are the shells' own
declare -A load=([bash]='command -v q-chdir >/dev/null && eval "$(q-chdir --init bash)"'
  [zsh]='command -v q-chdir >/dev/null && eval "$(q-chdir --init zsh)"'
  [fish]='command -q q-chdir; and q-chdir --init fish | source')
for shell in bash zsh fish; do
  seen=$(cd / && env -u Q_PROGRAM PATH="$scratch/other:$prefix/bin:/usr/bin:/bin" "$shell" -c \
    "${load[$shell]}; q /HELP" 2>&1) || true
  [[ $seen == *"$help_line"* ]] || fail "$shell: ${load[$shell]}; q /HELP wrote: $seen"
done
[[ $failures -eq 0 ]]
