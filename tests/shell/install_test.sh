#!/usr/bin/env bash
# install_test.sh BUILD: `cmake --install` of the build into a fresh prefix
# gives the layout that check_installed.sh checks, with the program
# stripped, and removing what install_manifest.txt lists (as the README
# says) leaves the prefix without a file.
set -euo pipefail
here=$(dirname -- "$0")
scratch=$(mktemp -d)
# The build's manifest is a person's record of what a real install wrote,
# which the README removes by: it is put back as it was.
manifest=$1/install_manifest.txt
if [[ -f $manifest ]]; then
  cp -p -- "$manifest" "$scratch/manifest"
  trap 'cp -p -- "$scratch/manifest" "$manifest"; rm -rf -- "$scratch"' EXIT
else
  trap 'rm -f -- "$manifest"; rm -rf -- "$scratch"' EXIT
fi
cmake --install "$1" --prefix "$scratch/prefix" >/dev/null
"$here/check_installed.sh" "$scratch/prefix"
kind=$(file -b "$scratch/prefix/bin/q-chdir")
[[ $kind == *", stripped"* ]] || { echo "not ok: not stripped: $kind"; exit 1; }
# The manifest names what this install wrote, all of it under the prefix.
outside=$(grep -v "^$scratch/prefix/" "$manifest" || true)
[[ -z $outside ]] || { echo "not ok: the manifest names $outside"; exit 1; }
xargs -d '\n' rm -f -- <"$manifest"
left=$(find "$scratch/prefix" -type f)
[[ -z $left ]] || { echo "not ok: left after removal: $left"; exit 1; }
echo "ok: installed"
