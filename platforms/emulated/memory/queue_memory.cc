// The simulated machine's memory for the walk's queue: it grows as the walk
// needs, up to what the machine has, as Q.COM's queue has what DOS gave it.
#include <stdlib.h>

#include "platform_limits.h"

bool QueueRingStorage::Grow(uint32_t atLeast) {
  if (atLeast > kSimulatedQueuePoolBytes) return false;
  void* grown = realloc(bytes, atLeast);
  if (grown == nullptr) return false;
  bytes = static_cast<uint8_t*>(grown);
  capacity = atLeast;
  return true;
}
