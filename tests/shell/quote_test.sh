#!/usr/bin/env bash
# quote_test.sh PROGRAM: the quoting that bash's Enter applies (q.bash's
# __q_quote_line), over the lines of quote_cases.txt, with the functions q
# and qw defined. Prints each failure; exits 1 when there is one.
set -uo pipefail
here=$(realpath -- "$(dirname -- "$0")")
Q_PROGRAM=$(realpath -- "$1")
export Q_PROGRAM
# shellcheck source=/dev/null
source "$here/../../shell/q.bash" || exit 1
# shellcheck source=/dev/null
source "$here/../../shell/q.bash" qw || exit 1
failures=0
while IFS= read -r case; do
  [[ -z $case || $case == '#'* ]] && continue
  typed=${case%% => *} expected=${case#* => }
  [[ $expected == = ]] && expected=$typed
  READLINE_LINE=$typed READLINE_POINT=${#typed}
  __q_going_on=''
  __q_quote_line
  if [[ $READLINE_LINE != "$expected" ]]; then
    printf 'not ok: %s\n  became %s\n  not    %s\n' "$typed" "$READLINE_LINE" "$expected"
    failures=$((failures + 1))
  fi
done <"$here/quote_cases.txt"
[[ $failures -eq 0 ]] || exit 1
echo "ok: quoting at Enter"
