// Counted byte strings: the helpers every part of the core shares.
// Freestanding: plain loops, and the library's block copy, fill and scan,
// which every build has (the DOS build brings its own, runtime.cc).
#include "core/text/text.h"

// Every find of a walk copies its spec and name through here: the library's
// copy (the DOS build brings its own) took a fifth of a host walk's
// instructions as a byte loop. The ranges never overlap; Keep moves.
void CopyBytes(uint8_t* to, const uint8_t* from, uint32_t count) {
  if (count != 0) __builtin_memcpy(to, from, count);
}

namespace {

uint32_t LiteralLength(const char* literal) {
  uint32_t length = 0;
  while (literal[length] != 0) ++length;
  return length;
}

}  // namespace

void Clear(Text& text) { text.length = 0; }

void AssignBytes(Text& text, const uint8_t* bytes, uint32_t length) {
  if (length > kTextCapacity) length = kTextCapacity;
  CopyBytes(text.bytes, bytes, length);
  text.length = static_cast<uint16_t>(length);
}

void Assign(Text& text, const Text& other) {
  if (&text != &other) AssignBytes(text, other.bytes, other.length);
}

void AppendBytes(Text& text, const uint8_t* bytes, uint32_t length) {
  uint32_t room = kTextCapacity - text.length;
  if (length > room) length = room;
  CopyBytes(text.bytes + text.length, bytes, length);
  text.length = static_cast<uint16_t>(text.length + length);
}

void Append(Text& text, const Text& other) { AppendBytes(text, other.bytes, other.length); }

void AppendByte(Text& text, uint8_t byte) {
  if (text.length < kTextCapacity) text.bytes[text.length++] = byte;
}

void Fill(Text& text, uint8_t byte, uint16_t count) {
  if (count > kTextCapacity) count = kTextCapacity;
  if (count != 0) __builtin_memset(text.bytes, byte, count);
  text.length = count;
}

bool Equal(const Text& a, const Text& b) {
  if (a.length != b.length) return false;
  for (uint16_t i = 0; i < a.length; ++i) {
    if (a.bytes[i] != b.bytes[i]) return false;
  }
  return true;
}

bool Equal(const Text& text, const char* literal) {
  uint32_t length = LiteralLength(literal);
  if (length != text.length) return false;
  for (uint32_t i = 0; i < length; ++i) {
    if (text.bytes[i] != static_cast<uint8_t>(literal[i])) return false;
  }
  return true;
}

// Every find cuts its name at the NUL through here: on DOS the library's
// scan is one string instruction, where this loop was an eighth of a walk.
int32_t FindByte(const Text& text, uint8_t needle, uint16_t from) {
  if (from >= text.length) return -1;
  const void* at = __builtin_memchr(text.bytes + from, needle, text.length - from);
  return at == nullptr ? -1 : static_cast<int32_t>(static_cast<const uint8_t*>(at) - text.bytes);
}

int32_t FindText(const Text& text, const char* needle) {
  uint32_t length = LiteralLength(needle);
  if (length == 0) return 0;
  for (uint32_t i = 0; i + length <= text.length; ++i) {
    uint32_t k = 0;
    while (k < length && text.bytes[i + k] == static_cast<uint8_t>(needle[k])) ++k;
    if (k == length) return static_cast<int32_t>(i);
  }
  return -1;
}

void Keep(Text& text, uint16_t from, uint16_t count) {
  if (from >= text.length) {
    text.length = 0;
    return;
  }
  if (count > text.length - from) count = text.length - from;
  if (count != 0) __builtin_memmove(text.bytes, text.bytes + from, count);
  text.length = count;
}

void UpperCaseAscii(Text& text) {
  for (uint16_t i = 0; i < text.length; ++i) {
    if (text.bytes[i] >= 'a' && text.bytes[i] <= 'z') text.bytes[i] -= 32;
  }
}
