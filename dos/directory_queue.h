// The breadth-first queue of directories: a FIFO whose walked entries give
// their bytes back.
//
// Entries keep the numbers they were appended under (1, 2, ...), so the walk
// can still say "while the entry's number does not exceed queueLength"; only
// the front entry can be taken. Each entry is a 16-bit length and its bytes in
// one ring of bytes, so a platform with a small segment pays nothing per slot.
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

template <uint32_t PoolBytes>
struct DirectoryQueue {
  uint32_t head;    // ring offset of the front entry
  uint32_t tail;    // ring offset where the next entry goes
  uint32_t used;    // bytes held, wrap padding included
  int32_t waiting;  // entries appended and not yet taken
  int32_t dropped;  // appends refused because the pool was full
  uint32_t limit;   // bytes of the ring in use for this run; 0 means PoolBytes
  uint8_t ring[PoolBytes];
};

template <uint32_t PoolBytes>
void ClearQueue(DirectoryQueue<PoolBytes>& queue) {
  queue.head = 0;
  queue.tail = 0;
  queue.used = 0;
  queue.waiting = 0;
  queue.dropped = 0;
}

template <uint32_t PoolBytes>
uint32_t QueueRingSize(const DirectoryQueue<PoolBytes>& queue) {
  return queue.limit == 0 || queue.limit > PoolBytes ? PoolBytes : queue.limit;
}

// Appends `prefix`, then "\" and `name` when `name` is given; tells whether
// the entry was kept.
template <uint32_t PoolBytes>
bool AppendEntry(DirectoryQueue<PoolBytes>& queue, const uint8_t* prefix, uint32_t prefixLength,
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
      queue.ring[queue.tail] = 0xFF;
      queue.ring[queue.tail + 1] = 0xFF;
    }
    queue.used += pad;
    queue.tail = 0;
  }
  uint8_t* at = queue.ring + queue.tail;
  at[0] = static_cast<uint8_t>(length & 0xFF);
  at[1] = static_cast<uint8_t>(length >> 8);
  uint32_t copied = prefixLength < length ? prefixLength : length;
  CopyBytes(at + 2, prefix, copied);
  if (joined && copied < length) {
    at[2 + copied] = '\\';
    CopyBytes(at + 3 + copied, name, length - copied - 1);
  }
  queue.tail += need;
  queue.used += need;
  ++queue.waiting;
  return true;
}

// Takes the front entry into `out`; false when none waits.
template <uint32_t PoolBytes>
bool TakeEntry(DirectoryQueue<PoolBytes>& queue, Text& out) {
  if (queue.waiting == 0) return false;
  const uint32_t ring = QueueRingSize(queue);
  if (queue.head + 2 > ring ||
      (queue.ring[queue.head] == 0xFF && queue.ring[queue.head + 1] == 0xFF)) {
    queue.used -= ring - queue.head;
    queue.head = 0;
  }
  const uint8_t* at = queue.ring + queue.head;
  const uint32_t length = at[0] | (static_cast<uint32_t>(at[1]) << 8);
  AssignBytes(out, at + 2, length);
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
