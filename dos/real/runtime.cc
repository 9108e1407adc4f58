// The few library routines that g++ may emit calls to even in a freestanding
// build (block copies and fills of structures); nothing else of a C library.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memcpy(void* to, const void* from, size_t count) {
  uint8_t* d = static_cast<uint8_t*>(to);
  const uint8_t* s = static_cast<const uint8_t*>(from);
  while (count-- != 0) *d++ = *s++;
  return to;
}

void* memmove(void* to, const void* from, size_t count) {
  uint8_t* d = static_cast<uint8_t*>(to);
  const uint8_t* s = static_cast<const uint8_t*>(from);
  if (d < s) {
    while (count-- != 0) *d++ = *s++;
  } else {
    while (count != 0) {
      --count;
      d[count] = s[count];
    }
  }
  return to;
}

void* memset(void* to, int byte, size_t count) {
  uint8_t* d = static_cast<uint8_t*>(to);
  while (count-- != 0) *d++ = static_cast<uint8_t>(byte);
  return to;
}

int memcmp(const void* a, const void* b, size_t count) {
  const uint8_t* x = static_cast<const uint8_t*>(a);
  const uint8_t* y = static_cast<const uint8_t*>(b);
  for (; count != 0; --count, ++x, ++y) {
    if (*x != *y) return *x < *y ? -1 : 1;
  }
  return 0;
}

}  // extern "C"
