// The console, keyboard, drive and command-tail calls of the seam on DOS.
#include "dos/low_level.h"
#include "dos/real/interrupts.h"
#include "dos/real/process.h"

// Offset 81h of the program segment prefix (placed by the linker script).
extern "C" const uint8_t pspCommandTail[];

namespace {

constexpr uint16_t kTailBytes = 127;  // offsets 81h to FFh; DOS ends the tail with CR before
constexpr uint16_t kStandardInput = 0;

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
  if (character != 0) return character;
  // Ctrl-Break leaves character 0 and scan code 0, which reads as no key.
  return static_cast<int16_t>(-static_cast<int16_t>(key >> 8));
}

void ReadKey(Text& key) {
  uint8_t character;
  if (!dos::StandardInputIsConsole()) {
    uint16_t got;
    uint16_t error;
    const bool failed = dos::ReadHandle(kStandardInput, &inputByte, 1, got, error);
    dos::CheckLateCritical();
    // The end of the answers ends the program, as if the user had gone away.
    if (failed || got == 0) EndProgram();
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
  uint8_t candidate = start;
  uint8_t last;
  uint16_t ignored;
  // Only a selection that took effect counts; the count of drives that
  // select disk returns says nothing about which letters exist.
  for (;;) {
    ++candidate;
    dos::SelectDisk(candidate, ignored);
    last = dos::GetCurrentDisk();
    if (last != candidate) break;
  }
  dos::SelectDisk(start, ignored);
  return static_cast<int16_t>('A' + last);
}

bool WriteOfferPrompt(const Text&) { return false; }

// DOS ends silently with exit code 0 whatever the outcome.
void NoteOutcome(Outcome, const Text&) {}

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
