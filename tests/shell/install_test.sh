#!/usr/bin/env bash
# install_test.sh BUILD: `cmake --install` of the build into a fresh prefix
# gives the layout that check_installed.sh checks.
set -euo pipefail
here=$(dirname -- "$0")
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
cmake --install "$1" --prefix "$scratch/prefix" >/dev/null
"$here/check_installed.sh" "$scratch/prefix"
echo "ok: installed"
