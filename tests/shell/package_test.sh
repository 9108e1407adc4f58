#!/usr/bin/env bash
# package_test.sh CPACK_CONFIG PREFIX: cpack makes one Debian package, its
# control fields name the package, its maintainer and libc6 among its
# dependencies, and unpacked into a scratch root it holds under PREFIX the
# layout that check_installed.sh checks.
set -euo pipefail
config=$1 prefix=$2
here=$(dirname -- "$0")
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
failures=0

fail() {
  printf 'not ok: %s\n' "$1"
  failures=$((failures + 1))
}

cpack -G DEB --config "$config" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
packages=("$scratch"/package/*.deb)
[[ ${#packages[@]} -eq 1 && -f ${packages[0]} ]] || { fail "cpack made: ${packages[*]}"; exit 1; }
deb=${packages[0]}

[[ $(dpkg-deb -f "$deb" Package) == q ]] || fail "Package: $(dpkg-deb -f "$deb" Package)"
[[ $(dpkg-deb -f "$deb" Maintainer) == *@* ]] || fail "Maintainer: $(dpkg-deb -f "$deb" Maintainer)"
[[ $(dpkg-deb -f "$deb" Depends) =~ (^|, )libc6( |,|$) ]] || fail "Depends: $(dpkg-deb -f "$deb" Depends)"
[[ -n $(dpkg-deb -f "$deb" Description) ]] || fail "no Description"

dpkg-deb -x "$deb" "$scratch/root"
"$here/check_installed.sh" "$scratch/root$prefix" || failures=$((failures + 1))
[[ $failures -eq 0 ]] || exit 1
echo "ok: $(basename -- "$deb")"
