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
# ctest lists the tests that failed, and those that did not run, one a
# line as "NN - NAME (WHY)"; a test that skipped itself is of the second
# kind, and is counted apart.
failed=$(sed -En '/\(Skipped\)$/d; s/^[[:space:]]+[0-9]+ - (.*) \([^()]*\)$/\1/p' "$test_log")
skipped=$(sed -En 's/^[[:space:]]+[0-9]+ - (.*) \(Skipped\)$/\1/p' "$test_log")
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
  local total failures=0 skips=0 name line
  total=$(grep -c . <<<"$2" || true)
  [[ $total -gt 0 ]] || return 0
  while IFS= read -r name; do
    grep -Fxq -- "$name" <<<"$failed" && failures=$((failures + 1))
    grep -Fxq -- "$name" <<<"$skipped" && skips=$((skips + 1))
  done <<<"$2"
  line=$(printf '%-22s %4d passed' "$1" "$((total - failures - skips))")
  [[ $skips -eq 0 ]] || line+=", $skips skipped"
  [[ $failures -eq 0 ]] || line+=", $failures Failed"
  echo "$line"
}
for label in $(ctest --test-dir build --print-labels | sed -n 's/^  //p'); do
  names=$(test_names "$label")
  labelled+=$names$'\n'
  summary "${suite[$label]:-$label}" "$names"
done
summary "others" "$(grep -Fxv -f <(grep . <<<"$labelled") <<<"$all" || true)"
total=$(grep -c . <<<"$all")
failures=$(grep -c . <<<"$failed" || true)
skips=$(grep -c . <<<"$skipped" || true)
# A skip is no failure, but each is named: here only a test that cannot run
# on this machine skips itself, and CI should run them all.
if [[ $skips -gt 0 ]]; then
  while IFS= read -r name; do echo "skipped: $name"; done <<<"$skipped"
  echo "$skips skipped"
fi
[[ $status -eq 0 ]] || echo "Error: tests failed (all output in $test_log)"
# The closing line, last whatever the outcome, in the plain form that CI
# reads: "N passed, N failed", nothing after it (the skips are the line above).
echo "tests: $((total - failures - skips)) passed, $failures failed"
[[ $status -eq 0 ]] || exit 1
