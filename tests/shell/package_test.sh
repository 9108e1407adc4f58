#!/usr/bin/env bash
# package_test.sh CPACK_CONFIG: cpack makes, without a CMake warning, one
# Debian package that lintian accepts with no error and no warning: a name
# of two or more characters, the maintainer, the libraries from
# dpkg-shlibdeps, a description of plain words, every file under /usr, a
# stripped binary, the copyright file and the compressed changelog.
# Installed with dpkg into a scratch root that holds other packages' files,
# among them a package that ships /usr/bin/q and its man page (as Debian's
# python3-q-text-as-data does), it installs beside it and gives the layout
# that check_installed.sh checks; removed, it leaves that root as it found
# it, and the start-up line of each shell says nothing.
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
! grep -q 'CMake Warning' "$scratch/cpack.log" || fail "cpack warns: $(cat "$scratch/cpack.log")"
packages=("$scratch"/package/*.deb)
[[ ${#packages[@]} -eq 1 && -f ${packages[0]} ]] || { fail "cpack made: ${packages[*]}"; exit 1; }
deb=${packages[0]}
name=$(dpkg-deb -f "$deb" Package)

[[ ${#name} -ge 2 ]] || fail "Package: $name"
[[ $(dpkg-deb -f "$deb" Maintainer) == *@* ]] || fail "Maintainer: $(dpkg-deb -f "$deb" Maintainer)"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends =~ (^|, )libc6\ \(\>= && $depends =~ (^|, )libstdc\+\+6\ \(\>= ]] || fail "Depends: $depends"
# What a git work tree ignores is read through libgit2, which the host links.
[[ $depends =~ (^|, )libgit2-[0-9.]+\ \(\>= ]] || fail "Depends without libgit2: $depends"
description=$(dpkg-deb -f "$deb" Description)
[[ -n $description ]] || fail "no Description"
# A CMake list that the description went through would join words with ";".
[[ ! $description =~ [^[:space:]]\;[^[:space:]] ]] || fail "Description: $description"

# Every entry, directories too, lies under /usr.
outside=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -Ev '^\./(usr/.*)?$' || true)
[[ -z $outside ]] || fail "outside /usr: $outside"

if command -v lintian >/dev/null; then
  # Other lines (lintian's own note that it runs as root) are no verdict.
  complaints=$(lintian "$deb" 2>&1 | grep -E '^[EW]:' || true)
  [[ -z $complaints ]] || fail "lintian: $complaints"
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
dpkg=(dpkg --root="$root" --force-not-root --force-depends --log=/dev/null)
# A package of another program q, as python3-q-text-as-data ships it.
other=$scratch/other
mkdir -p "$other/DEBIAN" "$other/usr/bin" "$other/usr/share/man/man1" "$other/usr/share/doc/other-q"
printf 'Package: other-q\nVersion: 1.0\nArchitecture: all\nMaintainer: Other <other@example.org>\nDescription: another program q\n' \
  >"$other/DEBIAN/control"
printf '#!/bin/sh\necho the other q\n' >"$other/usr/bin/q"
chmod 755 "$other/usr/bin/q"
echo '.TH Q 1' | gzip -9 -n >"$other/usr/share/man/man1/q.1.gz"
echo other >"$other/usr/share/doc/other-q/copyright"
dpkg-deb --root-owner-group --build "$other" "$scratch/other-q.deb" >/dev/null
"${dpkg[@]}" -i "$scratch/other-q.deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; exit 1; }
# Every path outside dpkg's own records, with the contents of the files.
state() {
  (cd "$root" && find . -path ./var -prune -o -type d -printf 'directory %p\n' \
    -o -type f -exec md5sum {} + | sort)
}
before=$(state)
"${dpkg[@]}" -i "$deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; exit 1; }

[[ $("$root/usr/bin/q") == "the other q" ]] || fail "the other package's /usr/bin/q changed"
kind=$(file -b "$root/usr/bin/q-chdir")
[[ $kind == *", stripped"* ]] || fail "not stripped: $kind"
for doc in copyright changelog.Debian.gz; do
  [[ -f $root/usr/share/doc/$name/$doc ]] || fail "no /usr/share/doc/$name/$doc"
done
gzip -t "$root/usr/share/doc/$name/changelog.Debian.gz" 2>/dev/null || fail "changelog not gzip"
"$here/check_installed.sh" "$root/usr" || failures=$((failures + 1))

"${dpkg[@]}" -r "$name" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; exit 1; }
after=$(state)
[[ $after == "$before" ]] || fail "removing changed the root: $(diff <(echo "$before") <(echo "$after") || true)"
# The start-up lines of the README, with the package gone.
# shellcheck disable=SC2016 # the lines are the shells' own
declare -A load=([bash]='command -v q-chdir >/dev/null && eval "$(q-chdir --init bash)"'
  [zsh]='command -v q-chdir >/dev/null && eval "$(q-chdir --init zsh)"'
  [fish]='command -q q-chdir; and q-chdir --init fish | source')
for shell in bash zsh fish; do
  seen=$(cd / && PATH="$root/usr/bin:/usr/bin:/bin" "$shell" -c "${load[$shell]}" 2>&1) || true
  [[ -z $seen ]] || fail "$shell, with the package removed: ${load[$shell]} wrote: $seen"
done

[[ $failures -eq 0 ]] || exit 1
echo "ok: $(basename -- "$deb")"
