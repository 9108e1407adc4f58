// Block copies between the program's segment and memory beyond it.
//
// Contract: `segment`:`offset` is any real-mode address; the block must not
// run past offset FFFFh of that segment, so callers point `segment` close to
// the block. Near pointers are offsets in DS = ES, as everywhere in Q.COM.
// These are the only inline assembly of the DOS platform besides the
// interrupt wrappers (interrupts.h); each puts back the segment register it
// loads.
#pragma once

#include <stdint.h>

namespace dos {

// `count` bytes from `segment`:`offset` to the near `to`.
inline void FarRead(uint16_t segment, uint16_t offset, uint8_t* to, uint16_t count) {
  asm volatile(
      "pushw %%ds\n\t"
      "mov %w3, %%ds\n\t"
      "rep movsb\n\t"
      "popw %%ds"
      : "+S"(offset), "+D"(to), "+c"(count)
      : "r"(segment)
      : "memory");
}

// `count` bytes from the near `from` to `segment`:`offset`.
inline void FarWrite(uint16_t segment, uint16_t offset, const uint8_t* from, uint16_t count) {
  asm volatile(
      "pushw %%es\n\t"
      "mov %w3, %%es\n\t"
      "rep movsb\n\t"
      "popw %%es"
      : "+S"(from), "+D"(offset), "+c"(count)
      : "r"(segment)
      : "memory");
}

}  // namespace dos
