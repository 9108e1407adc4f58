// What the terminal's bytes become as PC keys.
#include "key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using keys::Decode;
using keys::Key;
using keys::Verdict;

// One call of Decode on a buffer: what goes in, the verdict expected, and the outputs that count
// under that verdict.
struct Case {
  const char* name;
  std::string bytes;
  // True says that no more bytes will follow. It settles what is otherwise open: a lone ESC gives
  // kNeedMore while false, and the Esc key once true.
  bool complete;
  Verdict verdict;
  int character;  // for kKey
  int scan;       // for kKey, when character is 0
  // How many bytes the caller may take off the buffer. "ab" gives 1, leaving "b" for the next
  // call.
  size_t used;    // for kKey and kDrop
};

// The number after the semicolon picks the modifier: 2 is shift, 3 alt and 5 ctrl, so "ESC[15;5~"
// is ctrl F5, scan 98 instead of 63. An unfinished "ESC[" that is complete falls back to Esc with
// 1 byte used, so the "[" is still to be read, whereas "ESC O" becomes alt O and uses both.
const Case kCases[] = {
    {"letter", "c", false, Verdict::kKey, 'c', 0, 1},
    {"capital", "C", false, Verdict::kKey, 'C', 0, 1},
    {"ctrl-c is the key 3", "\x03", false, Verdict::kKey, 3, 0, 1},
    {"enter", "\r", false, Verdict::kKey, 13, 0, 1},
    {"backspace", "\x7f", false, Verdict::kKey, 8, 0, 1},
    {"byte above 127", "\xe9", false, Verdict::kKey, 0xe9, 0, 1},
    {"only the first key", "ab", false, Verdict::kKey, 'a', 0, 1},
    {"esc may begin a sequence", "\x1b", false, Verdict::kNeedMore, 0, 0, 0},
    {"lone esc", "\x1b", true, Verdict::kKey, 27, 0, 1},
    {"esc esc", "\x1b\x1b", false, Verdict::kKey, 27, 0, 1},
    {"esc then blank", "\x1b ", false, Verdict::kKey, 27, 0, 1},
    {"f1 xterm", "\x1bOP", false, Verdict::kKey, 0, 59, 3},
    {"f4 xterm", "\x1bOS", false, Verdict::kKey, 0, 62, 3},
    {"f1 vt220", "\x1b[11~", false, Verdict::kKey, 0, 59, 5},
    {"f1 linux console", "\x1b[[A", false, Verdict::kKey, 0, 59, 4},
    {"f5", "\x1b[15~", false, Verdict::kKey, 0, 63, 5},
    {"f6", "\x1b[17~", false, Verdict::kKey, 0, 64, 5},
    {"f10", "\x1b[21~", false, Verdict::kKey, 0, 68, 5},
    {"f11", "\x1b[23~", false, Verdict::kKey, 0, 133, 5},
    {"f12", "\x1b[24~", false, Verdict::kKey, 0, 134, 5},
    {"shift f1", "\x1b[1;2P", false, Verdict::kKey, 0, 84, 6},
    {"ctrl f5", "\x1b[15;5~", false, Verdict::kKey, 0, 98, 7},
    {"alt f2", "\x1b[1;3Q", false, Verdict::kKey, 0, 105, 6},
    {"up", "\x1b[A", false, Verdict::kKey, 0, 72, 3},
    {"down in application mode", "\x1bOB", false, Verdict::kKey, 0, 80, 3},
    {"left", "\x1b[D", false, Verdict::kKey, 0, 75, 3},
    {"right", "\x1b[C", false, Verdict::kKey, 0, 77, 3},
    {"ctrl left", "\x1b[1;5D", false, Verdict::kKey, 0, 115, 6},
    {"home", "\x1b[H", false, Verdict::kKey, 0, 71, 3},
    {"end vt220", "\x1b[4~", false, Verdict::kKey, 0, 79, 4},
    {"insert", "\x1b[2~", false, Verdict::kKey, 0, 82, 4},
    {"delete", "\x1b[3~", false, Verdict::kKey, 0, 83, 4},
    {"page up", "\x1b[5~", false, Verdict::kKey, 0, 73, 4},
    {"page down", "\x1b[6~", false, Verdict::kKey, 0, 81, 4},
    {"shift tab", "\x1b[Z", false, Verdict::kKey, 0, 15, 3},
    {"alt c",
     "\x1b"
     "c",
     false, Verdict::kKey, 0, 46, 2},
    {"alt shift c",
     "\x1b"
     "C",
     false, Verdict::kKey, 0, 46, 2},
    {"alt q", "\x1bq", false, Verdict::kKey, 0, 16, 2},
    {"alt 1",
     "\x1b"
     "1",
     false, Verdict::kKey, 0, 120, 2},
    {"alt 0",
     "\x1b"
     "0",
     false, Verdict::kKey, 0, 129, 2},
    {"alt o, alone", "\x1bO", true, Verdict::kKey, 0, 24, 2},
    {"half a sequence", "\x1b[1;", false, Verdict::kNeedMore, 0, 0, 0},
    {"esc then [ typed", "\x1b[", true, Verdict::kKey, 27, 0, 1},
    {"mouse report dropped", "\x1b[<0;10;20M", false, Verdict::kDrop, 0, 0, 11},
    {"focus report dropped", "\x1b[I", false, Verdict::kDrop, 0, 0, 3},
    {"unknown tilde key dropped", "\x1b[99~", false, Verdict::kDrop, 0, 0, 5},
};

TEST(KeyDecoder, TurnsTerminalBytesIntoPcKeys) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Start values that no case expects, so an output Decode leaves unset shows up as a mismatch
    // wherever it is compared.
    Key key{0xAA, 0xAA};
    size_t used = 99;
    // The size is passed along, so the bytes need no terminator.
    const Verdict verdict = Decode(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(),
                                   c.complete, key, used);
    // A wrong verdict ends the whole test, since the outputs checked below have a meaning only
    // under the right one.
    ASSERT_EQ(verdict, c.verdict);
    // With more bytes needed there is no key and nothing used, so neither output is looked at.
    if (verdict == Verdict::kNeedMore) continue;
    EXPECT_EQ(used, c.used);
    // A dropped sequence still has to report its full length, 11 for the mouse report, or its tail
    // would be read as typed letters.
    if (verdict != Verdict::kKey) continue;
    EXPECT_EQ(key.character, c.character);
    // The scan code counts only when the character is 0; for a plain character its value is left
    // open here.
    if (c.character == 0) {
      EXPECT_EQ(key.scan, c.scan);
    }
  }
}

}  // namespace
