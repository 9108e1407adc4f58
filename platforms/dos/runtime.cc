// The few library routines that g++ may emit calls to even in a freestanding
// build (block copies and fills of structures), and those that the core's
// text helpers ask for by name; nothing else of a C library. Each is one
// string instruction (far_memory.h).
//
// Q.COM is optimised as one unit at the link, where these are inlined into
// their callers; each is kept (used) all the same, since the code generator
// may still emit a call to one after that.
#include <stddef.h>
#include <stdint.h>

#include "platforms/dos/far_memory.h"

extern "C" {

[[gnu::used]] void* memcpy(void* to, const void* from, size_t count) {
  dos::NearCopy(to, from, count);
  return to;
}

[[gnu::used]] void* memmove(void* to, const void* from, size_t count) {
  if (static_cast<uint8_t*>(to) <= static_cast<const uint8_t*>(from)) {
    dos::NearCopy(to, from, count);
  } else if (count != 0) {
    dos::NearCopyBackward(to, from, count);
  }
  return to;
}

[[gnu::used]] void* memset(void* to, int byte, size_t count) {
  dos::NearFill(to, static_cast<uint8_t>(byte), count);
  return to;
}

[[gnu::used]] void* memchr(const void* at, int byte, size_t count) {
  return const_cast<void*>(dos::NearFind(at, static_cast<uint8_t>(byte), count));
}

[[gnu::used]] size_t strlen(const char* text) {
  const void* nul = dos::NearFind(text, 0, 0xFFFF);
  return static_cast<size_t>(static_cast<const char*>(nul) - text);
}

[[gnu::used]] int memcmp(const void* a, const void* b, size_t count) {
  const uint8_t* x = static_cast<const uint8_t*>(a);
  const uint8_t* y = static_cast<const uint8_t*>(b);
  for (; count != 0; --count, ++x, ++y) {
    if (*x != *y) return *x < *y ? -1 : 1;
  }
  return 0;
}

}  // extern "C"
