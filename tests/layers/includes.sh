#!/usr/bin/env bash
# Checks that every include runs down the layers, as the folders lay them
# out: a file of the core includes only its own layer's headers and those
# of the layers below it; a platform includes of the core only the seam and
# the texts (what it implements and the words it speaks), never the record,
# the services or the rules above them; a program (programs/) stands above
# everything and may include anything, as the tests and the benchmarks do.
#
# Usage: includes.sh [TOP]   (TOP: the source folder; default this clone)
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$top"

# The core's layers, top to bottom.
layers=(driver search services record seam text)
rank() {
  local i
  for i in "${!layers[@]}"; do
    [[ ${layers[$i]} == "$1" ]] && { echo "$i"; return; }
  done
  echo -1
}

status=0
checked=0
while IFS= read -r file; do
  case $file in
    core/*) from=$(rank "$(cut -d/ -f2 <<<"$file")") ;;
    platforms/*) from=$(rank seam) ;;
    *) continue ;;
  esac
  if [[ $from -lt 0 ]]; then
    echo "$file: in no layer of the core (${layers[*]})" >&2
    status=1
    continue
  fi
  checked=$((checked + 1))
  while IFS= read -r included; do
    case $included in
      core/*/*)
        to=$(rank "$(cut -d/ -f2 <<<"$included")")
        if [[ $to -lt $from ]]; then
          echo "$file includes $included, a layer above its own" >&2
          status=1
        fi
        ;;
      programs/*)
        echo "$file includes $included, from a program above it" >&2
        status=1
        ;;
      platforms/*)
        if [[ $file == core/* ]]; then
          echo "$file includes $included: the core names no platform" >&2
          status=1
        fi
        ;;
    esac
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files 'core/*' 'platforms/*' | grep -E '\.(h|cc|S|inc)$')

if [[ $checked -eq 0 ]]; then
  echo "no file of the core or the platforms found under $top" >&2
  exit 1
fi
[[ $status -eq 0 ]] && echo "includes: $checked files, every include runs down the layers"
exit "$status"
