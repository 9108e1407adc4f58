// The walk's queue memory of the read-ahead's test under the core, as the
// host's: it always grows. A library of its own, below the core that calls
// it, in place of the simulated machine's, which stops at what the machine
// has.
#include <stdlib.h>

#include "platform_limits.h"

bool QueueRingStorage::Grow(uint32_t atLeast) {
  void* grown = realloc(bytes, atLeast);
  if (grown == nullptr) return false;
  bytes = static_cast<uint8_t*>(grown);
  capacity = atLeast;
  return true;
}
