// Sizes of texts and pools for Q.COM: the program, SearchState with its
// pools, and a 2 KB stack share one 64 KB segment (the linker script checks
// that they fit). A DOS path is at most 66 bytes with its drive and the
// command tail at most 126, so every pool but the queue's is sized for its
// table's full capacity and can never run out; the queue takes what is left.
#pragma once

#include <stdint.h>

constexpr uint16_t kTextCapacity = 132;
constexpr uint32_t kPartsPoolBytes = 132;           // the components of one tail
constexpr uint32_t kOfferedPoolBytes = 100u * 67u;  // 100 paths of 66 bytes and a spare
constexpr uint32_t kNamePoolBytes = 400u * 12u;     // 400 names of 8 + 1 + 3
// Each waiting directory costs 2 bytes and its path: about 1,500 of them at
// an average depth of two names.
#ifndef Q_QUEUE_POOL_BYTES
#define Q_QUEUE_POOL_BYTES 31744
#endif
constexpr uint32_t kQueuePoolBytes = Q_QUEUE_POOL_BYTES;
