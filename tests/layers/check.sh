#!/usr/bin/env bash
# Checks that the build's libraries depend one way: in each chain, listed
# from the top of the link to its bottom, no layer needs a symbol that a
# layer above it defines. A chain that passes links in one pass, top to
# bottom, with no library scanned twice; a call that goes up fails here even
# where the link happens to succeed (an object already pulled in above).
#
# Usage: check.sh NAME LAYER... [-- NAME LAYER...]...
# A LAYER is one archive or object file, or several joined by ":" (an
# executable's own objects). Only strong definitions count (T, D, B, R): an
# inline function or a template is defined wherever it is used.
set -euo pipefail

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0

# defined FILES / needed FILES: the global symbols the layer defines / needs.
defined() { nm -g --defined-only "$@" 2>/dev/null | awk 'NF == 3 && $2 ~ /^[TDBR]$/ {print $3}' | sort -u; }
needed() { nm -u "$@" 2>/dev/null | awk 'NF >= 2 {print $NF}' | sort -u; }

check_chain() {
  local name=$1
  shift
  local count=$# i=0 layer
  local -a names=()
  for layer in "$@"; do
    local -a files
    IFS=: read -r -a files <<<"$layer"
    for file in "${files[@]}"; do
      [[ -f $file ]] || { echo "$name: no such file: $file" >&2; status=1; return; }
    done
    defined "${files[@]}" >"$out/$i.defined"
    # What the layer needs from outside itself.
    needed "${files[@]}" | comm -23 - "$out/$i.defined" >"$out/$i.needed"
    # A layer of several objects goes by the folder of its first (the
    # executable's CMakeFiles/NAME.dir), an archive by its file name.
    if [[ ${#files[@]} -gt 1 ]]; then
      names+=("$(basename "$(dirname "${files[0]}")" .dir) objects")
    else
      names+=("$(basename "${files[0]}")")
    fi
    i=$((i + 1))
  done
  local up=0 lower upper
  for ((lower = 1; lower < count; lower++)); do
    for ((upper = 0; upper < lower; upper++)); do
      local symbols
      symbols=$(comm -12 "$out/$lower.needed" "$out/$upper.defined" | c++filt)
      if [[ -n $symbols ]]; then
        up=1
        echo "$name: ${names[$lower]} calls up into ${names[$upper]}:" >&2
        while IFS= read -r symbol; do echo "    $symbol" >&2; done <<<"$symbols"
      fi
    done
  done
  if [[ $up -eq 0 ]]; then
    local joined
    joined=$(printf ' > %s' "${names[@]}")
    echo "$name: one way:${joined# >}"
  else
    status=1
  fi
}

chain=()
for argument in "$@" --; do
  if [[ $argument == -- ]]; then
    [[ ${#chain[@]} -eq 0 ]] || check_chain "${chain[@]}"
    chain=()
  else
    chain+=("$argument")
  fi
done
exit "$status"
