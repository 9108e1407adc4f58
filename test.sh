#!/usr/bin/env bash
# Installs what is missing, builds every target (the simulated machine's
# tests, the host program q, Q.COM, and with clang the same tests under the
# sanitizers and the fuzz targets) and runs every test. A passing run prints
# one line per suite; a failing one also prints the build's errors or the
# output of each failed test. The whole logs stay in build/.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
mkdir -p build
jobs=$(nproc)

build_log=build/build.log
# BUILD_TESTING=ON: the quick start's build of q alone turns it off.
if ! { cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON &&
  cmake --build build -j"$jobs"; } >"$build_log" 2>&1; then
  grep -Ev '^\[ *[0-9]+%\] ' "$build_log"
  echo "Error: the build failed (all of it in $build_log)"
  exit 1
fi

test_log=build/test.log
status=0
ctest --test-dir build --output-on-failure -j"$jobs" >"$test_log" 2>&1 || status=$?

# Names of the tests ctest knows, of one label or (no argument) of all.
test_names() {
  ctest --test-dir build -N ${1:+-L "^$1\$"} | sed -n 's/^ *Test *#[0-9]*: //p'
}
failed=$(sed -En 's/^[[:space:]]+[0-9]+ - (.*) \([^()]*\)$/\1/p' "$test_log")
if [[ $status -ne 0 ]]; then
  # Everything but the lines of the tests that passed.
  grep -Ev '^ *(Start +[0-9]+: |[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$)' "$test_log"
  echo
fi

# One line per label ctest knows; these read better than the label itself.
declare -A suite=(
  [core]="core, freestanding"
  [simulated]="simulated machine"
  [host]="host layer"
  [program]="program q"
  [dosbox]="Q.COM in DOSBox"
  [shell]="shells and packages"
  [sanitizers]="under sanitizers"
  [fuzz]="fuzz targets"
  [cross]="builds cross-checked"
)
all=$(test_names)
[[ -n $all ]] || { echo "Error: ctest found no tests"; exit 1; }
labelled=''
summary() { # summary TITLE NAMES
  local total failures=0 name
  total=$(grep -c . <<<"$2" || true)
  [[ $total -gt 0 ]] || return 0
  while IFS= read -r name; do
    grep -Fxq -- "$name" <<<"$failed" && failures=$((failures + 1))
  done <<<"$2"
  if [[ $failures -eq 0 ]]; then
    printf '%-22s %4d passed\n' "$1" "$total"
  else
    printf '%-22s %4d passed, %d Failed\n' "$1" "$((total - failures))" "$failures"
  fi
}
for label in $(ctest --test-dir build --print-labels | sed -n 's/^  //p'); do
  names=$(test_names "$label")
  labelled+=$names$'\n'
  summary "${suite[$label]:-$label}" "$names"
done
summary "others" "$(grep -Fxv -f <(grep . <<<"$labelled") <<<"$all" || true)"
total=$(grep -c . <<<"$all")
failures=$(grep -c . <<<"$failed" || true)
[[ $status -eq 0 ]] || echo "Error: tests failed (all output in $test_log)"
# The closing line, last whatever the outcome, in the plain form that CI
# reads: "N passed, N failed".
echo "tests: $((total - failures)) passed, $failures failed"
[[ $status -eq 0 ]] || exit 1
