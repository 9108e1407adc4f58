// BAREWALK.COM: the least a DOS program does to walk a drive breadth-first,
// as the measure of what DOS itself costs for the listings Q's walk makes.
//
// Usage: BAREWALK [X:]     (the current drive when none is given)
// One transfer area set once; for each directory a find first of
// "path\*.*" with the directory attribute and find next to its end; every
// subdirectory but "." and ".." is queued as its path. No vectors, no keys,
// no matching. Writes the number of directories listed, so that a run can
// be checked against the tree. Built with the same compiler and flags as
// Q.COM and laid out by Q.COM's linker script (its queue memory included).
#include <stdint.h>

#include "platforms/dos/far_memory.h"
#include "platforms/dos/interrupts.h"

extern "C" {
extern char __queue_start[];
extern const uint16_t pspMemoryTop;
extern const uint8_t pspCommandTail[];
// Called from the start-up below alone, which the link-time optimiser does
// not read: kept all the same.
[[noreturn, gnu::used]] void BareWalk();
}

asm(R"(
        .section .text.entry, "ax"
        .globl _start
_start:
        cli
        movl    $__stack_top, %esp
        sti
        cld
        mov     $__bss_start, %di
        mov     $__bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb
        calll   BareWalk
        .text
)");

namespace {

constexpr uint16_t kPathBytes = 80;
constexpr uint8_t kDirectory = 0x10;

uint8_t transferArea[43];
uint8_t path[kPathBytes];
uint8_t spec[kPathBytes + 8];
uint16_t queueSegment;
uint32_t queueBytes;
uint32_t head;
uint32_t tail;

// An entry is its length byte and its path, in the memory beyond the segment.
bool Enqueue(const uint8_t* bytes, uint8_t length) {
  if (tail + 1 + length > queueBytes) return false;
  uint8_t size = length;
  dos::FarWrite(static_cast<uint16_t>(queueSegment + (tail >> 4)), tail & 15, &size, 1);
  ++tail;
  dos::FarWrite(static_cast<uint16_t>(queueSegment + (tail >> 4)), tail & 15, bytes, length);
  tail += length;
  return true;
}

uint8_t Dequeue() {
  uint8_t length;
  dos::FarRead(static_cast<uint16_t>(queueSegment + (head >> 4)), head & 15, &length, 1);
  ++head;
  dos::FarRead(static_cast<uint16_t>(queueSegment + (head >> 4)), head & 15, path, length);
  head += length;
  return length;
}

void WriteNumber(uint32_t n) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count > 0) dos::DisplayOutput(static_cast<uint8_t>(digits[--count]));
  dos::DisplayOutput('\r');
  dos::DisplayOutput('\n');
}

}  // namespace

void BareWalk() {
  queueSegment = static_cast<uint16_t>(dos::CodeSegment() + (dos::Offset(__queue_start) >> 4));
  queueBytes = static_cast<uint32_t>(static_cast<uint16_t>(pspMemoryTop - queueSegment)) << 4;
  uint8_t root[2] = {static_cast<uint8_t>('A' + dos::GetCurrentDisk()), ':'};
  for (uint16_t i = 0; i + 1 < 127 && pspCommandTail[i] != '\r'; ++i) {
    if (pspCommandTail[i + 1] == ':') root[0] = pspCommandTail[i] & 0xDF;
  }
  Enqueue(root, 2);
  dos::SetTransferArea(transferArea);
  uint32_t listed = 0;
  uint16_t error;
  while (head < tail) {
    const uint8_t length = Dequeue();
    for (uint8_t i = 0; i < length; ++i) spec[i] = path[i];
    const char* all = "\\*.*";
    for (uint8_t i = 0; i < 5; ++i) spec[length + i] = static_cast<uint8_t>(all[i]);
    ++listed;
    for (bool failed = dos::FindFirst(spec, kDirectory, error); !failed;
         failed = dos::FindNext(error)) {
      const uint8_t* name = transferArea + 30;
      if ((transferArea[21] & kDirectory) == 0 || name[0] == '.') continue;
      uint8_t size = length;
      path[size++] = '\\';
      for (uint8_t i = 0; name[i] != 0 && size < kPathBytes; ++i) path[size++] = name[i];
      Enqueue(path, size);
    }
  }
  WriteNumber(listed);
  dos::EndProcess(0);
}
