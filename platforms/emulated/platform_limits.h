// Sizes of texts and pools for the emulated machine (the tests and the POSIX host).
// A host path may be as long as PATH_MAX (4096); texts keep room beyond that,
// so that a join that goes past the limit is refused by the path limit rather
// than silently cut to a valid path.
#pragma once

#include <stdint.h>

constexpr uint16_t kTextCapacity = 4352;
constexpr uint32_t kPartsPoolBytes = 2048;            // the tail is cut at 1,023 characters
// Offered paths: about a thousand of the longest, many thousands of usual
// length. Pages are only touched as offers are kept, but a limit on the
// address space (ulimit -v) counts all of it, and 64 MB left q unable even
// to start under a limit of 40 MB, where a walk of 200,000 directories runs.
constexpr uint32_t kOfferedPoolBytes = 4u << 20;
// The matches that wait for the end of their level of the walk (the host's
// nearest-first plan): 100 paths of any length; more are taken as met.
constexpr bool kNearestFirstBuilt = true;  // the host's plan; the tests choose either
constexpr uint16_t kLaterSlots = 101;
constexpr uint32_t kLaterPoolBytes = 100u * 4352u;
// The walk's queue, which also holds the names of the directory being
// scanned: the simulated machine gives it at most this much, as DOS gives
// Q.COM what memory it has (a test may set less); the host as much as the
// system gives.
constexpr uint32_t kSimulatedQueuePoolBytes = 1u << 20;

// The queue's ring in the program's own memory, grown as the walk needs it.
struct QueueRingStorage {
  uint8_t* bytes;
  uint32_t capacity;

  uint32_t Capacity() const { return capacity; }
  // Defined by the platform: the host grows as far as the system allows and
  // ends the walk with a clear error where it cannot; the simulated machine
  // stops at kSimulatedQueuePoolBytes.
  bool Grow(uint32_t atLeast);
  void Write(uint32_t at, const uint8_t* from, uint32_t count) {
    __builtin_memcpy(bytes + at, from, count);
  }
  void Read(uint32_t at, uint8_t* to, uint32_t count) const {
    __builtin_memcpy(to, bytes + at, count);
  }
  void Move(uint32_t to, uint32_t from, uint32_t count) {
    __builtin_memmove(bytes + to, bytes + from, count);
  }
};
