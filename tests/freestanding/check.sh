#!/usr/bin/env bash
# Compiles every core source as the 16-bit DOS build does (the top and the
# DOS platform's folder alone on the include path): freestanding, no
# exceptions, no RTTI, no C++ library headers. A core file that reaches for the
# heap or the standard library fails here first.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
for source in "$top"/core/*/*.cc; do
  if ! g++ -m16 -ffreestanding -fno-exceptions -fno-rtti -nostdinc++ \
      -fno-asynchronous-unwind-tables -Wall -Wextra -Werror -Os \
      -I"$top" -I"$top/platforms/dos" \
      -c "$source" -o "$out/$(basename "$source").o"; then
    echo "not freestanding: ${source#"$top"/}" >&2
    status=1
  fi
done
# Nothing may need a symbol that a freestanding DOS program lacks.
undefined=$(nm -u "$out"/*.o | awk '{print $2}' | sort -u |
  grep -vE '^(memcpy|memset|memmove|memcmp|memchr|strlen|__stack_chk_fail)$' |
  grep -E '^(_Znw|_Znaj|_Zdl|_Zda|__cxa|_Unwind|malloc|free|operator)' || true)
if [ -n "$undefined" ]; then
  echo "core needs run-time support it may not have: $undefined" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "freestanding: all core sources compile for 16-bit DOS"
exit "$status"
