// Turns the bytes a terminal sends into PC keystrokes: a character code, or
// none and the PC scan code (F1 is 59), as the BIOS keyboard gives them.
//
// Contract: pure; the caller keeps the bytes. A lone Esc cannot be told from
// the start of a sequence until no more bytes come, so the caller waits a
// moment and asks again with `complete` set.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace keys {

struct Key {
  uint8_t character;  // 0: a key without a character code
  uint8_t scan;       // its PC scan code when `character` is 0
};

enum class Verdict {
  kKey,       // `key` is the first keystroke; it took `used` bytes
  kNeedMore,  // the bytes may begin a longer sequence
  kDrop,      // the first `used` bytes are a sequence that is no PC key
};

// Decodes the first keystroke of `bytes[0..count)`. With `complete` set, no
// more bytes are coming, and the verdict is never kNeedMore.
Verdict Decode(const uint8_t* bytes, size_t count, bool complete, Key& key, size_t& used);

}  // namespace keys
