#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that the build and the tests
# need and that this machine lacks. Runs as root (CI) or through sudo.
set -euo pipefail
packages=(
  cmake g++ make libgtest-dev libgmock-dev   # build and unit tests
  binutils                                    # ld and objcopy for Q.COM
  dosbox mtools dosfstools genisoimage        # the DOS build's test platform and its disks
  bash zsh fish shellcheck groff-base         # the shell functions, their checks, the man page
  dpkg-dev file lintian util-linux            # packaging test, setpriv for dropping root
  libutf8proc-dev                             # names matched as text on the host
  libgit2-dev                                 # what a git work tree ignores, on the host
  clang libclang-rt-dev                       # the sanitized builds and the fuzz targets
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ "${#missing[@]}" -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
