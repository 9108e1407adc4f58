// The breadth-first queue of directories: a FIFO whose walked entries give
// their bytes back.
//
// Entries keep the numbers they were appended under (1, 2, ...), so the walk
// can still say "while the entry's number does not exceed queueLength"; only
// the front entry can be taken. Each entry is a 16-bit length and its bytes in
// one ring of bytes, so a platform with a small segment pays nothing per slot.
// The ring's bytes are kept by a storage that each platform chooses
// (QueueRingStorage in platform_limits.h): a plain array on the emulated
// machine, memory beyond the program's segment on DOS. A storage has
// Capacity() (bytes), Write(at, from, count) and Read(at, to, count); no
// entry ever crosses its end.
//
// Capacity rule: while fewer than kQueueGuaranteedEntries entries wait, a
// pool too small for the next one is a fatal "Out of string space"; from
// there on an append that does not fit is dropped and the walk goes on with
// what it holds.
//
// Freestanding.
#pragma once

#include "text.h"

constexpr int32_t kQueueGuaranteedEntries = 5000;

template <typename Storage>
struct DirectoryQueue {
  uint32_t head;    // ring offset of the front entry
  uint32_t tail;    // ring offset where the next entry goes
  uint32_t used;    // bytes held, wrap padding included
  int32_t waiting;  // entries appended and not yet taken
  int32_t dropped;  // appends refused because the pool was full
  uint32_t limit;   // bytes of the ring in use for this run; 0 means all of it
  Storage ring;
};

template <typename Storage>
void ClearQueue(DirectoryQueue<Storage>& queue) {
  queue.head = 0;
  queue.tail = 0;
  queue.used = 0;
  queue.waiting = 0;
  queue.dropped = 0;
}

template <typename Storage>
uint32_t QueueRingSize(const DirectoryQueue<Storage>& queue) {
  const uint32_t capacity = queue.ring.Capacity();
  return queue.limit == 0 || queue.limit > capacity ? capacity : queue.limit;
}

// Appends `prefix`, then "\" and `name` when `name` is given; tells whether
// the entry was kept.
template <typename Storage>
bool AppendEntry(DirectoryQueue<Storage>& queue, const uint8_t* prefix, uint32_t prefixLength,
                 const uint8_t* name, uint32_t nameLength, bool joined) {
  const uint32_t ring = QueueRingSize(queue);
  uint32_t length = prefixLength + (joined ? 1 + nameLength : 0);
  if (length > 0xFFFE) length = 0xFFFE;  // 0xFFFF marks the padding before a wrap
  const uint32_t need = 2 + length;
  // An entry never wraps: when it does not fit before the end of the ring, the
  // rest of the ring is padding and the entry starts again at offset 0, which
  // needs room below the front entry. The queue empties itself to offset 0,
  // so a ring with nothing waiting always has its tail at 0.
  const bool wrapped = queue.waiting > 0 && queue.tail < queue.head;
  bool wrap = false;
  bool fits;
  // On a pool far larger than a walk holds at once (the host's), going back
  // to offset 0 as soon as the walked bytes in front outweigh the waiting ones
  // keeps the memory the ring touches near twice its peak use, instead of
  // running through the whole pool. It costs capacity while the front fills,
  // so a small pool (DOS's) never does it.
  constexpr uint32_t kEarlyWrapFront = 1u << 20;
  const bool frontIsFree = queue.waiting > 0 && queue.head >= kEarlyWrapFront &&
                           need < queue.head && queue.head >= queue.tail - queue.head;
  if (wrapped) {
    fits = queue.tail + need < queue.head;
  } else if (queue.tail + need <= ring && !frontIsFree) {
    fits = true;
  } else {
    wrap = true;
    fits = need < queue.head;
  }
  if (!fits) {
    if (queue.waiting < kQueueGuaranteedEntries) OutOfStringSpace();
    ++queue.dropped;
    return false;
  }
  if (wrap) {
    const uint32_t pad = ring - queue.tail;
    if (pad >= 2) {
      const uint8_t padding[2] = {0xFF, 0xFF};
      queue.ring.Write(queue.tail, padding, 2);
    }
    queue.used += pad;
    queue.tail = 0;
  }
  const uint32_t at = queue.tail;
  const uint8_t header[2] = {static_cast<uint8_t>(length & 0xFF),
                             static_cast<uint8_t>(length >> 8)};
  queue.ring.Write(at, header, 2);
  uint32_t copied = prefixLength < length ? prefixLength : length;
  queue.ring.Write(at + 2, prefix, copied);
  if (joined && copied < length) {
    const uint8_t separator = '\\';
    queue.ring.Write(at + 2 + copied, &separator, 1);
    queue.ring.Write(at + 3 + copied, name, length - copied - 1);
  }
  queue.tail += need;
  queue.used += need;
  ++queue.waiting;
  return true;
}

// Takes the front entry into `out`; false when none waits.
template <typename Storage>
bool TakeEntry(DirectoryQueue<Storage>& queue, Text& out) {
  if (queue.waiting == 0) return false;
  const uint32_t ring = QueueRingSize(queue);
  uint8_t header[2] = {0xFF, 0xFF};
  if (queue.head + 2 <= ring) queue.ring.Read(queue.head, header, 2);
  if (header[0] == 0xFF && header[1] == 0xFF) {
    queue.used -= ring - queue.head;
    queue.head = 0;
    queue.ring.Read(0, header, 2);
  }
  const uint32_t length = header[0] | (static_cast<uint32_t>(header[1]) << 8);
  // A text keeps what fits, as AssignBytes would.
  out.length = static_cast<uint16_t>(length < kTextCapacity ? length : kTextCapacity);
  queue.ring.Read(queue.head + 2, out.bytes, out.length);
  queue.head += 2 + length;
  queue.used -= 2 + length;
  --queue.waiting;
  if (queue.waiting == 0) {
    queue.head = 0;
    queue.tail = 0;
    queue.used = 0;
  }
  return true;
}
