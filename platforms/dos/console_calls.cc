// The console, keyboard, drive and command-tail calls of the seam on DOS.
#include "core/seam/low_level.h"
#include "platforms/dos/ends.h"
#include "platforms/dos/far_memory.h"
#include "platforms/dos/interrupts.h"

// Offset 81h of the program segment prefix (placed by the linker script).
extern "C" const uint8_t pspCommandTail[];

namespace {

constexpr uint16_t kTailBytes = 127;  // offsets 81h to FFh; DOS ends the tail with CR before
constexpr uint16_t kStandardInput = 0;
constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kDriveC = 2;   // select disk counts from 0 = A
constexpr uint16_t kLetters = 26;

// 3Fh reads into the program's own storage, which DS addresses.
uint8_t inputByte;

}  // namespace

void DosWriteText(const Text& text) {
  for (uint16_t i = 0; i < text.length; ++i) {
    dos::DisplayOutput(text.bytes[i]);
    dos::CheckLateCritical();
  }
}

int16_t PeekKey() {
  uint16_t key;
  if (!dos::KeystrokeStatus(key)) return 0;
  const uint8_t character = static_cast<uint8_t>(key & 0xFF);
  // Ctrl-Break, which the BIOS stores as a word of 0, reads as Ctrl-C.
  if (key == 0) return kCtrlC;
  if (character != 0) return character;
  return static_cast<int16_t>(-static_cast<int16_t>(key >> 8));
}

namespace {

// The BIOS keyboard buffer: a ring of words (scan code high, character
// low) in the BIOS data area, from the head (the next key to be read) to the
// tail (where the next key typed goes), between its start and its end.
constexpr uint16_t kBiosData = 0x40;
constexpr uint16_t kBufferHead = 0x1A;
constexpr uint16_t kBufferTail = 0x1C;
constexpr uint16_t kBufferStart = 0x80;
constexpr uint16_t kBufferEnd = 0x82;
constexpr uint16_t kUsualStart = 0x1E;  // where a BIOS without the fields keeps it
constexpr uint16_t kUsualEnd = 0x3E;
constexpr uint8_t kEsc = 27;

bool StopsTheWalk(uint16_t key) {
  const uint8_t character = static_cast<uint8_t>(key & 0xFF);
  // The BIOS stores Ctrl-Break as a word of 0.
  return character == kEsc || character == kCtrlC || key == 0;
}

}  // namespace

// Looked for in the buffer itself, since the BIOS tells only of its first
// key. The keys before the one taken move up one place, so that the head
// passes over its slot and the order of the others stays; the keyboard's
// interrupt, which moves the tail, waits meanwhile.
bool TakeStopKey() {
  // Most directories of a walk find the buffer empty: that much is told by
  // two words, without holding the keyboard off (a key typed meanwhile is
  // seen at the next directory).
  if (dos::FarReadWord(kBiosData, kBufferHead) == dos::FarReadWord(kBiosData, kBufferTail)) {
    return false;
  }
  const uint16_t flags = dos::HoldInterrupts();
  uint16_t start = dos::FarReadWord(kBiosData, kBufferStart);
  uint16_t end = dos::FarReadWord(kBiosData, kBufferEnd);
  if (start == 0 || end <= start) {
    start = kUsualStart;
    end = kUsualEnd;
  }
  auto before = [start, end](uint16_t at) {
    return static_cast<uint16_t>(at == start ? end - 2 : at - 2);
  };
  auto after = [start, end](uint16_t at) {
    return static_cast<uint16_t>(at + 2 >= end ? start : at + 2);
  };
  const uint16_t head = dos::FarReadWord(kBiosData, kBufferHead);
  const uint16_t tail = dos::FarReadWord(kBiosData, kBufferTail);
  bool found = false;
  for (uint16_t at = head; at != tail && !found; at = after(at)) {
    if (!StopsTheWalk(dos::FarReadWord(kBiosData, at))) continue;
    found = true;
    for (uint16_t to = at; to != head; to = before(to)) {
      dos::FarWriteWord(kBiosData, to, dos::FarReadWord(kBiosData, before(to)));
    }
    dos::FarWriteWord(kBiosData, kBufferHead, after(head));
  }
  dos::AllowInterrupts(flags);
  return found;
}

void ReadKey(Text& key) {
  uint8_t character;
  if (!dos::StandardInputIsConsole()) {
    uint16_t got;
    uint16_t error;
    const bool failed = dos::ReadHandle(kStandardInput, &inputByte, 1, got, error);
    dos::CheckLateCritical();
    // The end of the answers ends the program, as if the user had gone away
    // before taking an offer: nothing was entered.
    if (failed || got == 0) {
      key.length = 0;
      NoteOutcome(Outcome::kCancelled, key);
      EndProgram();
    }
    character = inputByte;
  } else {
    // Function 00h gives character 0 for keys without one, Ctrl-Break included.
    character = static_cast<uint8_t>(dos::ReadKeystroke() & 0xFF);
  }
  key.bytes[0] = character;
  key.length = 1;
}

int16_t ProbeLastDrive() {
  const uint8_t start = dos::GetCurrentDisk();
  // Select disk answers with the number of drive letters DOS has room for
  // (its LASTDRIVE); every letter from C below it is tried, so a drive beyond
  // a gap in the lettering (a CD-ROM at E: with no D:) is found. Only a
  // selection that took effect counts, and selecting reads no medium.
  uint16_t letters;
  dos::SelectDisk(start, letters);
  letters &= 0xFF;
  if (letters > kLetters) letters = kLetters;
  uint8_t last = start;
  uint16_t ignored;
  for (uint8_t candidate = kDriveC; candidate < letters; ++candidate) {
    dos::SelectDisk(candidate, ignored);
    if (dos::GetCurrentDisk() == candidate && candidate > last) last = candidate;
  }
  dos::SelectDisk(start, ignored);
  return static_cast<int16_t>('A' + last);
}

bool WriteOfferPrompt(const Text&) { return false; }

bool HidesDottedNames() { return false; }

uint16_t CharacterLength(const uint8_t*, uint16_t) { return 1; }

uint8_t ArgumentSeparator() { return ' '; }

SearchPlan ChosenSearchPlan() { return SearchPlan::kDriveByDrive; }

void CommandTail(Text& tail) {
  uint16_t i = 0;
  while (i < kTailBytes && pspCommandTail[i] == ' ') ++i;
  tail.length = 0;
  for (; i < kTailBytes; ++i) {
    uint8_t c = pspCommandTail[i];
    if (c == '\r' || c == 0) break;
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    tail.bytes[tail.length++] = c;
  }
}

uint16_t CodeSegment() { return dos::CodeSegment(); }
