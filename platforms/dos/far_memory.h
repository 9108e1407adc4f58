// Block copies, fills and scans: between the program's segment and memory
// beyond it, and within the segment for the library routines (runtime.cc).
// One string instruction does what a compiled byte loop does in five or six
// instructions a byte, which in a walk is most of the work of every find.
//
// Contract: `segment`:`offset` is any real-mode address; the block must not
// run past offset FFFFh of that segment, so callers point `segment` close to
// the block. Near pointers are offsets in DS = ES, as everywhere in Q.COM.
// These are the only inline assembly of the DOS platform besides the
// interrupt wrappers (interrupts.h); each puts back any segment register it
// loads, and the direction flag stays clear as the start-up left it.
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

// `count` bytes from the near `from` to the near `to`, first to last.
inline void NearCopy(void* to, const void* from, uint32_t count) {
  asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
}

// `count` bytes from the near `from` to the near `to`, last to first, for a
// move to a higher address within one block.
inline void NearCopyBackward(void* to, const void* from, uint32_t count) {
  uint8_t* last = static_cast<uint8_t*>(to) + count - 1;
  const uint8_t* source = static_cast<const uint8_t*>(from) + count - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(last), "+S"(source), "+c"(count) : : "memory");
}

// `count` copies of `byte` at the near `to`.
inline void NearFill(void* to, uint8_t byte, uint32_t count) {
  asm volatile("rep stosb" : "+D"(to), "+c"(count) : "a"(byte) : "memory");
}

// The first of `count` bytes at the near `at` that equals `byte`, or null.
inline const void* NearFind(const void* at, uint8_t byte, uint32_t count) {
  if (count == 0) return nullptr;
  bool found;
  asm volatile("repne scasb" : "+D"(at), "+c"(count), "=@ccz"(found) : "a"(byte) : "memory");
  return found ? static_cast<const uint8_t*>(at) - 1 : nullptr;
}

// The word at `segment`:`offset`.
inline uint16_t FarReadWord(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile(
      "pushw %%es\n\t"
      "mov %w1, %%es\n\t"
      "movw %%es:(%%bx), %0\n\t"
      "popw %%es"
      : "=r"(value)
      : "r"(segment), "b"(offset)
      : "memory");
  return value;
}

// Puts `value` into the word at `segment`:`offset`.
inline void FarWriteWord(uint16_t segment, uint16_t offset, uint16_t value) {
  asm volatile(
      "pushw %%es\n\t"
      "mov %w1, %%es\n\t"
      "movw %0, %%es:(%%bx)\n\t"
      "popw %%es"
      :
      : "r"(value), "r"(segment), "b"(offset)
      : "memory");
}

// Holds off the hardware interrupts (the keyboard's among them) until
// AllowInterrupts, which puts back the interrupt flag as it was.
inline uint16_t HoldInterrupts() {
  uint16_t flags;
  asm volatile("pushfw\n\tpopw %0\n\tcli" : "=r"(flags) : : "memory");
  return flags;
}
inline void AllowInterrupts(uint16_t flags) {
  asm volatile("pushw %0\n\tpopfw" : : "r"(flags) : "memory", "cc");
}

// Puts `value` into the double word at `segment`:`offset` and returns what
// was there, in one move each way: an interrupt vector is swapped whole.
inline uint32_t ExchangeFarDword(uint16_t segment, uint16_t offset, uint32_t value) {
  uint32_t previous;
  asm volatile(
      "pushw %%es\n\t"
      "mov %w2, %%es\n\t"
      "movl %%es:(%%bx), %0\n\t"
      "movl %1, %%es:(%%bx)\n\t"
      "popw %%es"
      : "=&r"(previous)
      : "r"(value), "r"(segment), "b"(offset)
      : "memory");
  return previous;
}

}  // namespace dos
