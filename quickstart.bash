# Sourced from bash at the top of a clone: installs what is missing, builds
# q, and loads the shell function q into this shell.
#   source ./quickstart.bash && q doc
# zsh and fish: build the same way, then source shell/q.zsh or shell/q.fish
# with Q_PROGRAM set to build/dos/emulated/posix/q.
__q_quickstart() {
  unset -f __q_quickstart
  local top
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd) || return
  "$top/scripts/install-deps.sh" || return
  cmake -S "$top" -B "$top/build" >/dev/null || return
  cmake --build "$top/build" -j"$(nproc)" --target q >/dev/null || return
  # shellcheck source=shell/q.bash
  Q_PROGRAM=$top/build/dos/emulated/posix/q source "$top/shell/q.bash"
}
__q_quickstart
