// The breadth-first queue of directories: a FIFO whose walked entries give
// their bytes back.
//
// Entries keep the numbers they were appended under (1, 2, ...), so the walk
// can still say "while the entry's number does not exceed queueLength"; only
// the front entry can be taken. The entries sit in one ring of bytes, so a
// platform with a small segment pays nothing per slot, and each is stored
// against the one before it: how many leading bytes it shares with that
// entry, then the rest. Entries come in walk order, siblings together, so an
// entry costs its own name and a few bytes, not its parent's whole path; and
// since the queue is taken in the order it was filled, the entry before is
// always the one taken last.
//
// The ring's bytes are kept by a storage that each platform chooses
// (QueueRingStorage in platform_limits.h): memory beyond the program's
// segment on DOS, the program's own memory elsewhere. A storage has
// Capacity() (bytes), Write(at, from, count), Read(at, to, count),
// Move(to, from, count) and Grow(bytes), which makes the ring at least that
// large, keeping its bytes, or says that the platform can give no more; no
// entry ever crosses the ring's end.
//
// Capacity rule: while fewer than kQueueGuaranteedEntries entries wait, a
// ring that cannot take the next one is a fatal "Out of string space"; from
// there on an append that does not fit is dropped and the walk goes on with
// what it holds. A platform that never says no to Grow (the host's) never
// drops anything.
//
// Freestanding.
#pragma once

#include "core/text/text.h"

constexpr int32_t kQueueGuaranteedEntries = 5000;

template <typename Storage>
struct DirectoryQueue {
  uint32_t head;    // ring offset of the front entry
  uint32_t tail;    // ring offset where the next entry goes
  uint32_t wrapAt;  // while the entries wrap: where the padding before the end begins
  uint32_t used;    // bytes held, wrap padding included
  int32_t waiting;  // entries appended and not yet taken
  int32_t dropped;  // appends refused because the pool was full
  uint32_t limit;   // bytes of the ring in use for this run; 0 means as many as the platform gives
  Text last;        // the entry appended last, which the next one is stored against
  Text front;       // the entry taken last; written by TakeEntry, or by a walk's top just after ClearQueue
  uint16_t frontKept;  // bytes at the start of front that the last take left as they were
  bool lastBelowFront;  // last is front, "\" and a name: front has not changed since
  Storage ring;
};

template <typename Storage>
void ClearQueue(DirectoryQueue<Storage>& queue) {
  queue.head = 0;
  queue.tail = 0;
  queue.wrapAt = 0;
  queue.used = 0;
  queue.waiting = 0;
  queue.dropped = 0;
  queue.last.length = 0;
  queue.front.length = 0;
  queue.frontKept = 0;
  queue.lastBelowFront = false;
}

template <typename Storage>
uint32_t QueueRingSize(const DirectoryQueue<Storage>& queue) {
  const uint32_t capacity = queue.ring.Capacity();
  return queue.limit == 0 || queue.limit > capacity ? capacity : queue.limit;
}

namespace queue_detail {

constexpr uint32_t kHeaderBytes = 4;  // bytes shared with the entry before, bytes that follow

// Where an entry of `need` bytes goes, or false when the ring as it is
// cannot take it.
template <typename Storage>
bool Place(const DirectoryQueue<Storage>& queue, uint32_t need, bool& wrap) {
  const uint32_t ring = QueueRingSize(queue);
  const bool wrapped = queue.waiting > 0 && queue.tail < queue.head;
  wrap = false;
  // On a pool far larger than a walk holds at once, going back to offset 0
  // as soon as the walked bytes in front outweigh the waiting ones keeps the
  // memory the ring touches near twice its peak use, instead of running
  // through the whole pool. It costs capacity while the front fills, so a
  // small pool (DOS's) never does it.
  constexpr uint32_t kEarlyWrapFront = 1u << 20;
  const bool frontIsFree = queue.waiting > 0 && queue.head >= kEarlyWrapFront &&
                           need < queue.head && queue.head >= queue.tail - queue.head;
  if (wrapped) return queue.tail + need < queue.head;
  if (queue.tail + need <= ring && !frontIsFree) return true;
  wrap = true;
  return need < queue.head;
}

// Asks the platform for a larger ring; a ring that wrapped is then laid out
// straight, its start moved up behind its end, so that the room gained
// follows the tail. A ring grows by a quarter: every byte of it is written
// once the entries wrap, so what it holds beyond the walk's need is memory
// the process keeps. Doubling left the 200,000-directory walk a 2 MiB ring
// for 1.6 MiB of entries; growing by half made a directory of 100,000 names
// take more than doubling did.
template <typename Storage>
bool Grow(DirectoryQueue<Storage>& queue, uint32_t need) {
  const uint32_t ring = QueueRingSize(queue);
  if (queue.limit != 0 && ring >= queue.limit) return false;
  const bool wrapped = queue.waiting > 0 && queue.tail < queue.head;
  // Laid straight, a wrapped ring's entries end past its old end.
  const uint64_t least = static_cast<uint64_t>(wrapped ? queue.wrapAt + queue.tail : ring) + need;
  uint64_t wanted = ring < 0x8000 ? 0x10000 : static_cast<uint64_t>(ring) + ring / 4;
  while (wanted < least) wanted += wanted / 4;
  if (queue.limit != 0 && wanted > queue.limit) wanted = queue.limit;
  if (wanted > 0xFFFFFFF0u) wanted = 0xFFFFFFF0u;
  if (wrapped && queue.wrapAt + queue.tail + need > wanted) return false;
  if (wanted <= ring || !queue.ring.Grow(static_cast<uint32_t>(wanted))) return false;
  if (wrapped) {
    queue.ring.Move(queue.wrapAt, 0, queue.tail);
    queue.used -= ring - queue.wrapAt;
    queue.tail += queue.wrapAt;
  }
  return true;
}

}  // namespace queue_detail

// Appends `prefix`, then "\" and `name` when `joined`; tells whether the
// entry was kept. An entry longer than a text is cut to what a text holds.
template <typename Storage>
bool AppendEntry(DirectoryQueue<Storage>& queue, const uint8_t* prefix, uint32_t prefixLength,
                 const uint8_t* name, uint32_t nameLength, bool joined) {
  using namespace queue_detail;
  uint32_t length = prefixLength + (joined ? 1 + nameLength : 0);
  if (length > kTextCapacity) length = kTextCapacity;
  // The bytes shared with the entry before: its prefix first, then the
  // separator and the name, each compared in a loop of its own. A walk
  // appends the subdirectories of the entry it lists (the queue's front)
  // one after another, so from the second on the entry before holds the
  // same prefix and separator, and only the names are compared.
  Text& last = queue.last;
  const bool sibling = queue.lastBelowFront && joined && prefix == queue.front.bytes &&
                       prefixLength == queue.front.length;
  const uint32_t most = length < last.length ? length : last.length;
  uint32_t shared = 0;
  if (sibling) {
    shared = prefixLength;
  } else {
    const uint32_t inPrefix = most < prefixLength ? most : prefixLength;
    while (shared < inPrefix && prefix[shared] == last.bytes[shared]) ++shared;
  }
  if (shared == prefixLength && shared < most && last.bytes[shared] == '\\') {
    ++shared;
    const uint32_t start = prefixLength + 1;  // where the name stands in the entry
    while (shared < most && name[shared - start] == last.bytes[shared]) ++shared;
  }
  const uint32_t rest = length - shared;
  const uint32_t need = kHeaderBytes + rest;
  bool wrap = false;
  bool fits = Place(queue, need, wrap);
  while (!fits && Grow(queue, need)) fits = Place(queue, need, wrap);
  if (!fits) {
    if (queue.waiting < kQueueGuaranteedEntries) OutOfStringSpace();
    ++queue.dropped;
    return false;
  }
  if (wrap) {
    const uint32_t ring = QueueRingSize(queue);
    queue.used += ring - queue.tail;
    queue.wrapAt = queue.tail;
    queue.tail = 0;
  }
  // The entry becomes the one appended last, its bytes after the shared
  // ones written from the prefix, the separator and the name as they fall;
  // the ring takes them from there in one block after the header.
  uint32_t from = shared;
  if (from < prefixLength && from < length) {
    const uint32_t count = (prefixLength < length ? prefixLength : length) - from;
    CopyBytes(last.bytes + from, prefix + from, count);
    from += count;
  }
  if (joined && from == prefixLength && from < length) last.bytes[from++] = '\\';
  if (joined && from < length) {
    CopyBytes(last.bytes + from, name + (from - prefixLength - 1), length - from);
  }
  last.length = static_cast<uint16_t>(length);
  queue.lastBelowFront = joined && prefix == queue.front.bytes &&
                         prefixLength == queue.front.length && length > prefixLength;
  const uint8_t header[kHeaderBytes] = {
      static_cast<uint8_t>(shared & 0xFF), static_cast<uint8_t>(shared >> 8),
      static_cast<uint8_t>(rest & 0xFF), static_cast<uint8_t>(rest >> 8)};
  queue.ring.Write(queue.tail, header, kHeaderBytes);
  if (rest != 0) queue.ring.Write(queue.tail + kHeaderBytes, last.bytes + shared, rest);
  queue.tail += need;
  queue.used += need;
  ++queue.waiting;
  return true;
}

// Takes the front entry into `queue.front`; false when none waits. Only the
// bytes after those it shares with the entry taken before are read, and
// `queue.frontKept` says how many were kept, so that a text made from the
// last entry can be made from this one by rewriting its end.
template <typename Storage>
bool TakeEntry(DirectoryQueue<Storage>& queue) {
  using queue_detail::kHeaderBytes;
  if (queue.waiting == 0) return false;
  const uint32_t ring = QueueRingSize(queue);
  if (queue.head == queue.wrapAt && queue.tail < queue.head) {
    queue.used -= ring - queue.head;  // the padding before the end
    queue.head = 0;
  }
  uint8_t header[kHeaderBytes];
  queue.ring.Read(queue.head, header, kHeaderBytes);
  const uint32_t shared = header[0] | (static_cast<uint32_t>(header[1]) << 8);
  const uint32_t rest = header[2] | (static_cast<uint32_t>(header[3]) << 8);
  Text& out = queue.front;
  queue.ring.Read(queue.head + kHeaderBytes, out.bytes + shared, rest);
  out.length = static_cast<uint16_t>(shared + rest);
  queue.frontKept = static_cast<uint16_t>(shared);
  queue.lastBelowFront = false;
  queue.head += kHeaderBytes + rest;
  queue.used -= kHeaderBytes + rest;
  --queue.waiting;
  if (queue.waiting == 0) {
    queue.head = 0;
    queue.tail = 0;
    queue.used = 0;
  }
  return true;
}

// Takes the front entry into `out` as well; false when none waits.
template <typename Storage>
bool TakeEntry(DirectoryQueue<Storage>& queue, Text& out) {
  if (!TakeEntry(queue)) return false;
  Assign(out, queue.front);
  return true;
}
