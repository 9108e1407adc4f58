// The terminal's bytes as PC keys: every verdict takes what it says it
// takes, a complete input always decides, and a key once decided stays the
// same key however many bytes follow it.
#include <stddef.h>
#include <stdint.h>

#include <initializer_list>

#include "fuzz_check.h"
#include "key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  for (bool complete : {false, true}) {
    keys::Key key{};
    size_t used = 0;
    const keys::Verdict verdict = keys::Decode(data, size, complete, key, used);
    if (complete) FUZZ_CHECK(verdict != keys::Verdict::kNeedMore);
    if (verdict == keys::Verdict::kNeedMore) {
      FUZZ_CHECK(data[0] == 27);
      continue;
    }
    FUZZ_CHECK(used >= 1 && used <= size);
    if (verdict == keys::Verdict::kKey) {
      FUZZ_CHECK(key.character != 0 || key.scan != 0 || (used == 1 && data[0] == 0));
      // One byte is that character; DEL is the PC's Backspace.
      if (used == 1 && data[0] != 27) FUZZ_CHECK(key.character == (data[0] == 127 ? 8 : data[0]));
    }
    // The same first key from every prefix that holds it.
    for (size_t longer = used; longer < size; ++longer) {
      keys::Key again{};
      size_t usedAgain = 0;
      const keys::Verdict second = keys::Decode(data, longer, complete, again, usedAgain);
      if (second == keys::Verdict::kNeedMore) continue;
      FUZZ_CHECK(second == verdict && usedAgain == used);
      FUZZ_CHECK(again.character == key.character && again.scan == key.scan);
    }
  }
  return 0;
}
