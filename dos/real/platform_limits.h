// Sizes of texts and pools for Q.COM: program, tables, texts and a 2 KB stack
// share one 64 KB segment. A DOS path is at most 66 bytes with its drive, and
// the command tail at most 126.
#pragma once

#include <stdint.h>

constexpr uint16_t kTextCapacity = 132;
constexpr uint32_t kPartsPoolBytes = 132;
constexpr uint32_t kOfferedPoolBytes = 100u * 67u;
constexpr uint32_t kNamePoolBytes = 400u * 12u;
constexpr uint32_t kQueuePoolBytes = 16384;
