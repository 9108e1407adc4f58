// Counted byte strings and the bounded pools that tables of them live in.
//
// Contract: nothing here allocates. A Text holds at most kTextCapacity bytes;
// an append past that keeps what fits (a path that long is refused later by the
// platform's own path limit, which is always smaller). A table whose pool is
// full ends the program with the fatal report "Out of string space".
//
// This header is freestanding: it compiles for 16-bit DOS as it is.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform_limits.h"  // kTextCapacity and the pool sizes, one per platform

struct Text {
  uint16_t length;
  uint8_t bytes[kTextCapacity];
};

// Plain helpers; positions count from 0 here, the callers translate.
void Clear(Text& text);
void Assign(Text& text, const Text& other);
void AssignBytes(Text& text, const uint8_t* bytes, uint32_t length);
void Append(Text& text, const Text& other);
void AppendBytes(Text& text, const uint8_t* bytes, uint32_t length);
// Inline, so that a literal's length is known where it is written: the walk
// appends its mask to every directory it lists. Always: left to itself, the
// compiler kept one copy of each that measured every literal at run time.
[[gnu::always_inline]] inline void Assign(Text& text, const char* literal) {
  AssignBytes(text, reinterpret_cast<const uint8_t*>(literal), __builtin_strlen(literal));
}
[[gnu::always_inline]] inline void Append(Text& text, const char* literal) {
  AppendBytes(text, reinterpret_cast<const uint8_t*>(literal), __builtin_strlen(literal));
}
void AppendByte(Text& text, uint8_t byte);
// Makes the text `count` copies of `byte`.
void Fill(Text& text, uint8_t byte, uint16_t count);
bool Equal(const Text& a, const Text& b);
bool Equal(const Text& text, const char* literal);
// Index of the first occurrence of `needle` at or after `from`, or -1.
int32_t FindByte(const Text& text, uint8_t needle, uint16_t from = 0);
int32_t FindText(const Text& text, const char* needle);
// Keeps `count` bytes starting at `from` (clamped to the text).
void Keep(Text& text, uint16_t from, uint16_t count);
void UpperCaseAscii(Text& text);
void CopyBytes(uint8_t* to, const uint8_t* from, uint32_t count);

// Reports a pool that cannot take any more and ends the program; defined by
// the console services (the fatal error report).
[[noreturn]] void OutOfStringSpace();

// A numbered table of texts whose bytes share one pool: entries 1..Slots-1
// (slot 0 is never used, as the numbering counts from 1). Entries are appended
// in order and the whole table can be emptied; that is all the driver and the
// scan need, and it keeps the pool a plain stack of bytes.
template <uint16_t Slots, uint32_t PoolBytes>
struct TextTable {
  uint32_t start[Slots];
  uint16_t size[Slots];
  uint16_t count;
  uint32_t used;
  uint32_t limit;  // bytes of the pool in use for this run; 0 means PoolBytes
  uint8_t pool[PoolBytes];
};

template <uint16_t Slots, uint32_t PoolBytes>
void ClearTable(TextTable<Slots, PoolBytes>& table) {
  table.count = 0;
  table.used = 0;
}

// Sets entry `number` (1-based, at most count + 1) to `text`. Rewriting an
// earlier entry drops every entry after it, which is how the driver reuses
// `parts`.
template <uint16_t Slots, uint32_t PoolBytes>
void SetEntry(TextTable<Slots, PoolBytes>& table, uint16_t number, const uint8_t* bytes,
              uint32_t length) {
  if (number == 0 || number >= Slots) OutOfStringSpace();
  if (number <= table.count) {
    table.used = table.start[number];
  }
  uint32_t limit = table.limit == 0 || table.limit > PoolBytes ? PoolBytes : table.limit;
  if (table.used + length > limit) OutOfStringSpace();
  table.start[number] = table.used;
  table.size[number] = static_cast<uint16_t>(length);
  CopyBytes(table.pool + table.used, bytes, length);
  table.used += length;
  table.count = number;
}

template <uint16_t Slots, uint32_t PoolBytes>
void SetEntry(TextTable<Slots, PoolBytes>& table, uint16_t number, const Text& text) {
  SetEntry(table, number, text.bytes, text.length);
}

template <uint16_t Slots, uint32_t PoolBytes>
void GetEntry(const TextTable<Slots, PoolBytes>& table, uint16_t number, Text& out) {
  if (number == 0 || number > table.count) {
    Clear(out);
    return;
  }
  AssignBytes(out, table.pool + table.start[number], table.size[number]);
}

// Texts kept one after another in one pool, each its length and its bytes,
// for a table that is only appended to and searched: with no slot per
// entry, the pool alone bounds how many it holds. The length takes one
// byte where a text cannot be longer than 255 (DOS), else two.
template <uint32_t PoolBytes>
struct TextStack {
  uint32_t count;
  uint32_t used;
  uint32_t limit;  // bytes of the pool in use for this run; 0 means PoolBytes
  uint8_t pool[PoolBytes];
};

constexpr uint32_t kStackLengthBytes = kTextCapacity < 256 ? 1 : 2;

template <uint32_t PoolBytes>
void ClearStack(TextStack<PoolBytes>& stack) {
  stack.count = 0;
  stack.used = 0;
}

// Appends `text`; false, with nothing kept, when the pool cannot take it.
template <uint32_t PoolBytes>
bool PushText(TextStack<PoolBytes>& stack, const Text& text) {
  const uint32_t limit = stack.limit == 0 || stack.limit > PoolBytes ? PoolBytes : stack.limit;
  if (stack.used > limit || limit - stack.used < kStackLengthBytes + text.length) return false;
  uint8_t* at = stack.pool + stack.used;
  at[0] = static_cast<uint8_t>(text.length);
  if (kStackLengthBytes == 2) at[1] = static_cast<uint8_t>(text.length >> 8);
  CopyBytes(at + kStackLengthBytes, text.bytes, text.length);
  stack.used += kStackLengthBytes + text.length;
  ++stack.count;
  return true;
}

template <uint32_t PoolBytes>
bool StackHolds(const TextStack<PoolBytes>& stack, const Text& text) {
  for (uint32_t at = 0; at < stack.used;) {
    const uint8_t* entry = stack.pool + at;
    const uint16_t length =
        static_cast<uint16_t>(kStackLengthBytes == 2 ? entry[0] | (entry[1] << 8) : entry[0]);
    const uint8_t* bytes = entry + kStackLengthBytes;
    if (length == text.length) {
      uint16_t i = 0;
      while (i < length && bytes[i] == text.bytes[i]) ++i;
      if (i == length) return true;
    }
    at += kStackLengthBytes + length;
  }
  return false;
}
