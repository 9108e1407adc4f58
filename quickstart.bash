# quickstart.bash: builds q at the top of a clone on a Debian machine,
# installing (apt-get) only what building it needs when that is missing, and
# says what it did.
#   source ./quickstart.bash   bash: builds, and loads the function q here
#   bash quickstart.bash       any shell: builds, and prints how to load q
# The tests, the DOS build and DOSBox are ./test.sh's.
if [ -z "${BASH_VERSION-}" ]; then
  echo "quickstart.bash: run it with bash: bash quickstart.bash" >&2
  # shellcheck disable=SC2317 # return works only when sourced
  return 1 2>/dev/null || exit 1
fi
__q_quickstart() {
  local top program status=0 started missing=() package sudo=() quoted install
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd) || return
  # q links libutf8proc for names beyond ASCII and libgit2 for what a git
  # work tree ignores.
  for package in cmake g++ make libutf8proc-dev libgit2-dev; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  if [[ ${#missing[@]} -gt 0 ]]; then
    if [[ $(id -u) -ne 0 ]]; then
      if ! command -v sudo >/dev/null; then
        echo "quickstart: missing ${missing[*]}; as root: apt-get install ${missing[*]}"
        return 1
      fi
      sudo=(sudo)
    fi
    echo "quickstart: installing ${missing[*]} (apt-get)"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
      "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        --no-install-recommends "${missing[@]}" >/dev/null || return
  fi
  started=$SECONDS
  program=$top/build/q-chdir
  echo "quickstart: building $program"
  # BUILD_TESTING=OFF: the tests want GoogleTest, which q does not. The
  # compressed manual page is what `cmake --install` takes beside the program.
  { cmake -S "$top" -B "$top/build" -DBUILD_TESTING=OFF &&
    cmake --build "$top/build" -j"$(nproc)" --target q q_compressed_docs; } >"$top/build.log" 2>&1 || status=$?
  if [[ $status -ne 0 ]]; then
    cat "$top/build.log"
    echo "quickstart: the build failed"
    return "$status"
  fi
  echo "quickstart: built in $((SECONDS - started)) s (log: $top/build.log)"
  # The program names itself in what --init prints, so the function runs
  # this build wherever it is called from.
  printf -v quoted '%q' "$program"
  if [[ ${BASH_SOURCE[0]} != "$0" ]]; then
    eval "$("$program" --init bash)" || return
    echo "quickstart: the function q is loaded in this shell: try q doc (the clone's"
    echo "  docs), then q - to come back"
  else
    echo "To try it before installing, load the function q into the running shell:"
    echo "  bash: eval \"\$($quoted --init bash)\""
    echo "  zsh:  eval \"\$($quoted --init zsh)\""
    echo "  fish: $quoted --init fish | source"
  fi
  # As root the install needs nothing more; with sudo, sudo; without it, a
  # prefix of the user's own (~/.local/bin is on Debian's PATH once it exists).
  printf -v install 'cmake --install %q' "$top/build"
  if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null; then
      install="sudo $install"
    else
      install="$install --prefix ~/.local"
    fi
  fi
  echo "To keep it: $install (the program is q-chdir), then in the start-up file"
  echo "  bash, ~/.bashrc:   command -v q-chdir >/dev/null && eval \"\$(q-chdir --init bash)\""
  echo "  zsh, ~/.zshrc:     command -v q-chdir >/dev/null && eval \"\$(q-chdir --init zsh)\""
  echo "  fish, config.fish: command -q q-chdir; and q-chdir --init fish | source"
}
if __q_quickstart; then
  unset -f __q_quickstart
else
  unset -f __q_quickstart
  # Sourced, the failure is the source's; run, the script's.
  # shellcheck disable=SC2317 # return works only when sourced
  return 1 2>/dev/null || exit 1
fi
