// Sizes of texts and pools for Q.COM: the program, SearchState with its
// pools, and a 2 KB stack share one 64 KB segment (the linker script checks
// that they fit). A DOS path is at most 66 bytes with its drive and the
// command tail at most 126, so every pool but the queue's is sized for its
// table's full capacity and can never run out.
//
// The queue's ring is not in SearchState: it runs from the paragraph after
// the stack, past the end of the segment, up to the end of the memory DOS
// gave the program (a .COM program owns every paragraph below the segment
// number in offset 2 of its program segment prefix). The names of the
// directory being scanned go there too, as the entries they become, so a
// directory of any number of subdirectories is seen whole as far as that
// memory goes. q_com.ld reserves the least of it, 61,440 bytes, and the
// start-up refuses to run without them: 5,000 waiting directories at 12
// bytes each, as an entry costs 4 bytes and what its path does not share
// with the entry before (usually its own 8.3 name, or less). DOS usually
// gives the program many times that.
#pragma once

#include <stdint.h>

#include "far_memory.h"

constexpr uint16_t kTextCapacity = 132;
constexpr uint32_t kPartsPoolBytes = 132;           // the components of one tail
constexpr uint32_t kOfferedPoolBytes = 100u * 67u;  // 100 paths of 66 bytes and a spare
// Q.COM searches drive by drive: the nearest-first plan's code is left out
// of it (1,664 bytes of Q.COM, by its size with and without) and its table
// of waiting matches is the least there is.
constexpr bool kNearestFirstBuilt = false;
constexpr uint16_t kLaterSlots = 2;
constexpr uint32_t kLaterPoolBytes = 67u;

// The queue's ring in memory beyond the segment, addressed paragraph by
// paragraph from `segment`. Contract: a block is at most FFF0h bytes, which
// holds since every block is one part of one entry and a text is
// kTextCapacity bytes.
struct QueueRingStorage {
  // Set once at start-up (ends.cc), before anything is queued.
  static uint16_t segment;  // the ring's first paragraph
  static uint32_t bytes;    // from there to the end of the program's memory

  static uint32_t Capacity() { return bytes; }
  static void Write(uint32_t at, const uint8_t* from, uint32_t count) {
    dos::FarWrite(static_cast<uint16_t>(segment + (at >> 4)), static_cast<uint16_t>(at & 15), from,
                  static_cast<uint16_t>(count));
  }
  static void Read(uint32_t at, uint8_t* to, uint32_t count) {
    dos::FarRead(static_cast<uint16_t>(segment + (at >> 4)), static_cast<uint16_t>(at & 15), to,
                 static_cast<uint16_t>(count));
  }
  // DOS gave the program what it has at the start; a ring of a fixed size
  // never wraps over itself when it grows, so Move is never called.
  static bool Grow(uint32_t) { return false; }
  static void Move(uint32_t, uint32_t, uint32_t) {}
};
