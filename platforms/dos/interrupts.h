// Every DOS and BIOS interrupt call of Q.COM, one tiny wrapper each.
//
// Contract: a wrapper makes exactly one interrupt call. Those whose service
// reports failure by the carry flag return it (true = failed), taken with
// sbb, and hand back DOS's error code through `error`. Nothing else in the
// DOS platform writes inline assembly but the block copies of far_memory.h.
//
// The compiler emits 32-bit code for real mode and assumes CS = DS = ES = SS,
// as DOS sets them up for a .COM program; a wrapper that must load another
// segment register puts it back itself. Pointers are offsets in that segment.
#pragma once

#include <stdint.h>

namespace dos {

inline uint16_t Offset(const void* pointer) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

// 30h: AL major, AH minor. DOS 5 and later also fill BX and CX.
inline uint16_t GetVersion() {
  uint16_t ax = 0x3000;
  asm volatile("int $0x21" : "+a"(ax) : : "bx", "cx", "cc", "memory");
  return ax;
}

// 35h: the vector of interrupt `number` as segment and offset.
inline void GetVector(uint8_t number, uint16_t& segment, uint16_t& offset) {
  uint16_t ax = static_cast<uint16_t>(0x3500 | number);
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "mov %%es, %0\n\t"
      "popw %%es"
      : "=r"(segment), "=b"(offset), "+a"(ax)
      :
      : "cc", "memory");
}

// 25h: points interrupt `number` at segment:offset.
inline void SetVector(uint8_t number, uint16_t segment, uint16_t offset) {
  uint16_t ax = static_cast<uint16_t>(0x2500 | number);
  asm volatile(
      "pushw %%ds\n\t"
      "mov %1, %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "+a"(ax)
      : "r"(segment), "d"(offset)
      : "cc", "memory");
}

// 33h/00h: the extended break checking, 0 off or 1 on.
inline uint8_t GetBreakChecking() {
  uint16_t ax = 0x3300;
  uint16_t dx = 0;
  asm volatile("int $0x21" : "+a"(ax), "+d"(dx) : : "cc", "memory");
  return static_cast<uint8_t>(dx);
}

// 33h/01h: sets the extended break checking.
inline void SetBreakChecking(uint8_t on) {
  uint16_t ax = 0x3301;
  uint16_t dx = on;
  asm volatile("int $0x21" : "+a"(ax), "+d"(dx) : : "cc", "memory");
}

// 44h/00h: the device information word of a handle.
inline bool GetDeviceInformation(uint16_t handle, uint16_t& information) {
  uint16_t ax = 0x4400;
  uint16_t failed;
  asm volatile(
      "int $0x21\n\t"
      "sbb %0, %0"
      : "=r"(failed), "+a"(ax), "=d"(information)
      : "b"(handle)
      : "cc", "memory");
  return failed != 0;
}

// 02h: one character to standard output.
inline void DisplayOutput(uint8_t character) {
  uint16_t ax = 0x0200;
  uint16_t dx = character;
  asm volatile("int $0x21" : "+a"(ax), "+d"(dx) : : "cc", "memory");
}

// 3Fh: reads up to `count` bytes of `handle` into `buffer`; `got` is the
// number read, 0 at the end of a file.
inline bool ReadHandle(uint16_t handle, void* buffer, uint16_t count, uint16_t& got,
                       uint16_t& error) {
  uint16_t ax = 0x3F00;
  uint16_t failed;
  asm volatile(
      "int $0x21\n\t"
      "sbb %0, %0"
      : "=r"(failed), "+a"(ax)
      : "b"(handle), "c"(count), "d"(Offset(buffer))
      : "cc", "memory");
  got = failed ? 0 : ax;
  error = ax;
  return failed != 0;
}

// 19h: the current drive, 0 = A.
inline uint8_t GetCurrentDisk() {
  uint16_t ax = 0x1900;
  asm volatile("int $0x21" : "+a"(ax) : : "cc", "memory");
  return static_cast<uint8_t>(ax);
}

// 0Eh: makes drive `drive` (0 = A) current if it exists. DOS reports no
// failure for a drive that does not exist, but the carry is taken all the same.
inline bool SelectDisk(uint8_t drive, uint16_t& error) {
  uint16_t ax = 0x0E00;
  uint16_t dx = drive;
  uint16_t failed;
  asm volatile(
      "int $0x21\n\t"
      "sbb %0, %0"
      : "=r"(failed), "+a"(ax), "+d"(dx)
      :
      : "cc", "memory");
  error = ax;
  return failed != 0;
}

// 47h: the current directory of `drive` (0 = current, 1 = A) into the 64
// bytes at `buffer`, NUL-terminated, without drive and leading backslash.
inline bool GetCurrentDirectory(uint8_t drive, void* buffer, uint16_t& error) {
  uint16_t ax = 0x4700;
  uint16_t dx = drive;
  uint16_t failed;
  asm volatile(
      "int $0x21\n\t"
      "sbb %0, %0"
      : "=r"(failed), "+a"(ax), "+d"(dx)
      : "S"(Offset(buffer))
      : "cc", "memory");
  error = ax;
  return failed != 0;
}

// 39h make, 3Ah remove, 3Bh change directory: the NUL-terminated `path`.
inline bool PathRequest(uint8_t function, const void* path, uint16_t& error) {
  uint16_t ax = static_cast<uint16_t>(function << 8);
  uint16_t failed;
  asm volatile(
      "int $0x21\n\t"
      "sbb %0, %0"
      : "=r"(failed), "+a"(ax)
      : "d"(Offset(path))
      : "cc", "memory");
  error = ax;
  return failed != 0;
}

// 1Ah: the disk transfer area that find first and find next fill.
inline void SetTransferArea(void* area) {
  uint16_t ax = 0x1A00;
  asm volatile("int $0x21" : "+a"(ax) : "d"(Offset(area)) : "cc", "memory");
}

// 4Eh: find first of the NUL-terminated `spec` with search attribute `attribute`.
inline bool FindFirst(const void* spec, uint16_t attribute, uint16_t& error) {
  uint16_t ax = 0x4E00;
  uint16_t failed;
  asm volatile(
      "int $0x21\n\t"
      "sbb %0, %0"
      : "=r"(failed), "+a"(ax)
      : "c"(attribute), "d"(Offset(spec))
      : "cc", "memory");
  error = ax;
  return failed != 0;
}

// 4Fh: find next, in the transfer area that the last find first used.
inline bool FindNext(uint16_t& error) {
  uint16_t ax = 0x4F00;
  uint16_t failed;
  asm volatile(
      "int $0x21\n\t"
      "sbb %0, %0"
      : "=r"(failed), "+a"(ax)
      :
      : "cc", "memory");
  error = ax;
  return failed != 0;
}

// 4Ch: ends the process with `code`.
[[noreturn]] inline void EndProcess(uint8_t code) {
  uint16_t ax = static_cast<uint16_t>(0x4C00 | code);
  asm volatile("int $0x21" : : "a"(ax) : "cc", "memory");
  __builtin_unreachable();
}

// Interrupt 20h: the end of a DOS 1 program; it needs CS at the program
// segment prefix, which a .COM program always has.
[[noreturn]] inline void EndProcessDos1() {
  asm volatile("int $0x20" : : : "cc", "memory");
  __builtin_unreachable();
}

// Interrupt 16h/01h: true when a key waits; `key` is its scan code (high
// byte) and character code (low byte). The key stays in the buffer.
inline bool KeystrokeStatus(uint16_t& key) {
  uint16_t ax = 0x0100;
  bool none;
  asm volatile("int $0x16" : "+a"(ax), "=@ccz"(none) : : "cc", "memory");
  key = ax;
  return !none;
}

// Interrupt 16h/00h: waits for a key and takes it; scan code high, character low.
inline uint16_t ReadKeystroke() {
  uint16_t ax = 0x0000;
  asm volatile("int $0x16" : "+a"(ax) : : "cc", "memory");
  return ax;
}

inline uint16_t CodeSegment() {
  uint16_t segment;
  asm("mov %%cs, %0" : "=r"(segment));
  return segment;
}

}  // namespace dos
