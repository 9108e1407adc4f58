#!/usr/bin/env bash
# package_test.sh CPACK_CONFIG: cpack makes one Debian package that lintian
# accepts (no E: line): a name of two or more characters, the maintainer,
# the libraries from dpkg-shlibdeps, every file under /usr, a stripped
# binary, the copyright file and the compressed changelog. Installed with
# dpkg into a scratch root that holds other packages' files, it gives the
# layout that check_installed.sh checks; removed, it leaves that root as it
# found it.
set -euo pipefail
config=$1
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
name=$(dpkg-deb -f "$deb" Package)

[[ ${#name} -ge 2 ]] || fail "Package: $name"
[[ $(dpkg-deb -f "$deb" Maintainer) == *@* ]] || fail "Maintainer: $(dpkg-deb -f "$deb" Maintainer)"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends =~ (^|, )libc6\ \(\>= && $depends =~ (^|, )libstdc\+\+6\ \(\>= ]] || fail "Depends: $depends"
[[ -n $(dpkg-deb -f "$deb" Description) ]] || fail "no Description"

# Every entry, directories too, lies under /usr.
outside=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -Ev '^\./(usr/.*)?$' || true)
[[ -z $outside ]] || fail "outside /usr: $outside"

if command -v lintian >/dev/null; then
  errors=$(lintian "$deb" 2>&1 | grep '^E:' || true)
  [[ -z $errors ]] || fail "lintian: $errors"
else
  fail "no lintian to check the package with"
fi

# A scratch root with a dpkg database and files of other packages in the
# directories this one shares, and an empty /usr/local tree as Debian ships.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/usr/local/share/man" \
  "$root/usr/local/bin" "$root/usr/bin" "$root/usr/share/man/man1" "$root/usr/share/doc/other"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
echo other >"$root/usr/bin/other"
echo other >"$root/usr/share/man/man1/other.1.gz"
echo other >"$root/usr/share/doc/other/copyright"
# Every path outside dpkg's own records, with the contents of the files.
state() {
  (cd "$root" && find . -path ./var -prune -o -type d -printf 'directory %p\n' \
    -o -type f -exec md5sum {} + | sort)
}
before=$(state)
dpkg=(dpkg --root="$root" --force-not-root --force-depends --log=/dev/null)
"${dpkg[@]}" -i "$deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; exit 1; }

[[ $(file -b "$root/usr/bin/q") == *", stripped"* ]] || fail "not stripped: $(file -b "$root/usr/bin/q")"
for doc in copyright changelog.Debian.gz; do
  [[ -f $root/usr/share/doc/$name/$doc ]] || fail "no /usr/share/doc/$name/$doc"
done
gzip -t "$root/usr/share/doc/$name/changelog.Debian.gz" 2>/dev/null || fail "changelog not gzip"
"$here/check_installed.sh" "$root/usr" || failures=$((failures + 1))

"${dpkg[@]}" -r "$name" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; exit 1; }
after=$(state)
[[ $after == "$before" ]] || fail "removing changed the root: $(diff <(echo "$before") <(echo "$after") || true)"

[[ $failures -eq 0 ]] || exit 1
echo "ok: $(basename -- "$deb")"
