// Sizes of texts and pools for the emulated machine (the tests and the POSIX host).
// A host path may be as long as PATH_MAX (4096); texts keep room beyond that,
// so that a join that goes past the limit is refused by the path limit rather
// than silently cut to a valid path.
#pragma once

#include <stdint.h>

constexpr uint16_t kTextCapacity = 4352;
constexpr uint32_t kPartsPoolBytes = 2048;            // the tail is cut at 1,023 characters
constexpr uint32_t kOfferedPoolBytes = 100u * 4352u;  // 100 paths of any length
constexpr uint32_t kNamePoolBytes = 400u * 256u;      // 400 names of up to 255 bytes
constexpr uint32_t kQueuePoolBytes = 64u << 20;       // pages are only touched as the queue grows

// The queue's ring as a plain array of the program's own memory.
template <uint32_t Bytes>
struct PlainQueueRing {
  uint8_t bytes[Bytes];

  static constexpr uint32_t Capacity() { return Bytes; }
  void Write(uint32_t at, const uint8_t* from, uint32_t count) {
    __builtin_memcpy(bytes + at, from, count);
  }
  void Read(uint32_t at, uint8_t* to, uint32_t count) const {
    __builtin_memcpy(to, bytes + at, count);
  }
};

using QueueRingStorage = PlainQueueRing<kQueuePoolBytes>;
