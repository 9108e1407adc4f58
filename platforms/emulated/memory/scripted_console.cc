// The scripted console and the program's ends, which jump back to the run
// that the simulated program (simulated_program.cc) began.
#include "scripted_console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "core/seam/low_level.h"
#include "platforms/emulated/storage.h"

namespace scripted_console {
namespace {

// The segment a .COM program might be loaded at; only its form is ever seen.
constexpr uint16_t kCodeSegment = 0x1A2B;

struct Console {
  std::deque<Key> keys;
  bool stdinIsConsole = true;
  bool stdoutIsConsole = true;
  SearchPlan plan = SearchPlan::kDriveByDrive;  // as DOS searches, unless a test asks
  std::string stdinBytes;
  size_t stdinRead = 0;
  std::string tail;
  uint8_t major = 6;
  uint8_t minor = 22;
  std::string output;
  std::vector<Noted> noted;
  std::vector<std::string> walkListings;
  std::string nearSpelling;
  bool running = false;
  std::jmp_buf* end = nullptr;  // where the run that is under way comes back to
  ProgramEnd last{Ending::kNotRun, 0};
};

Console console;

// Leaves the program. Called only from frames that hold nothing to destroy.
[[noreturn]] void Leave(Ending ending) {
  if (!console.running) {
    std::fputs("scripted console: the program ended outside a run\n", stderr);
    std::abort();
  }
  // The exit code is the errorlevel Q.COM ends with: that of the outcomes
  // noted, 0 for none; a DOS below 2.0 ends a program without one.
  int code = 0;
  if (ending != Ending::kTerminated) {
    for (const Noted& noted : console.noted) code = std::max<int>(code, ErrorLevelOf(noted.outcome));
  }
  console.last = ProgramEnd{ending, code};
  std::longjmp(*console.end, 1);
}

}  // namespace

void Reset() { console = Console{}; }

void PushKey(Key key) { console.keys.push_back(key); }

void PushKeys(std::string_view characters) {
  for (char c : characters) console.keys.push_back(Key{static_cast<uint8_t>(c), 0});
}

size_t KeysWaiting() { return console.keys.size(); }

std::string WaitingCharacters() {
  std::string characters;
  for (const Key& key : console.keys) characters.push_back(static_cast<char>(key.character));
  return characters;
}

void RedirectStdin(std::string_view bytes) {
  console.stdinIsConsole = false;
  console.stdinBytes = bytes;
  console.stdinRead = 0;
}

size_t StdinLeft() { return console.stdinBytes.size() - console.stdinRead; }

void RedirectStdout() { console.stdoutIsConsole = false; }

void SetRawTail(std::string_view bytes) { console.tail = bytes; }

void ChooseSearchPlan(SearchPlan plan) { console.plan = plan; }

void SetDosVersion(uint8_t major, uint8_t minor) {
  console.major = major;
  console.minor = minor;
}

const std::string& Output() { return console.output; }

void ClearOutput() { console.output.clear(); }

void DosVersion(uint8_t& major, uint8_t& minor) {
  major = console.major;
  minor = console.minor;
}

void BeginRun(std::jmp_buf& end) {
  console.last = ProgramEnd{Ending::kNotRun, 0};
  console.noted.clear();
  console.walkListings.clear();
  console.nearSpelling.clear();
  console.end = &end;
  console.running = true;
}

void EndAtOnce() { Leave(Ending::kTerminated); }

ProgramEnd FinishRun() {
  console.running = false;
  console.end = nullptr;
  return console.last;
}

const std::vector<Noted>& NotedOutcomes() { return console.noted; }

const std::vector<std::string>& WalkListings() { return console.walkListings; }

const std::string& NearSpelling() { return console.nearSpelling; }

}  // namespace scripted_console

using scripted_console::console;

void DosWriteText(const Text& text) {
  console.output.append(reinterpret_cast<const char*>(text.bytes), text.length);
}

int16_t PeekKey() {
  if (console.keys.empty()) return 0;
  const scripted_console::Key key = console.keys.front();
  if (key.character != 0) return key.character;
  // Ctrl-Break (character 0, scan code 0) reads as Ctrl-C, as Q.COM reads it.
  if (key.scan == 0) return 3;
  return static_cast<int16_t>(-key.scan);
}

bool TakeStopKey() {
  for (auto at = console.keys.begin(); at != console.keys.end(); ++at) {
    const bool stops = at->character == 27 || at->character == 3 ||
                       (at->character == 0 && at->scan == 0);  // Ctrl-Break
    if (stops) {
      console.keys.erase(at);
      return true;
    }
  }
  return false;
}

void ReadKey(Text& key) {
  uint8_t character = 0;
  if (!console.stdinIsConsole) {
    if (console.stdinRead == console.stdinBytes.size()) {
      // The answers ended before an offer was taken: nothing was entered.
      Clear(key);
      NoteOutcome(Outcome::kCancelled, key);
      scripted_console::Leave(scripted_console::Ending::kEndProgram);
    }
    character = static_cast<uint8_t>(console.stdinBytes[console.stdinRead++]);
  } else {
    if (console.keys.empty()) scripted_console::Leave(scripted_console::Ending::kWaitingForKey);
    character = console.keys.front().character;
    console.keys.pop_front();
  }
  Clear(key);
  AppendByte(key, character);
}

void CommandTail(Text& tail) {
  const std::string& raw = console.tail;
  Clear(tail);
  size_t at = 0;
  while (at < raw.size() && raw[at] == ' ') ++at;
  for (; at < raw.size() && raw[at] != '\r' && raw[at] != '\0'; ++at) {
    auto byte = static_cast<uint8_t>(raw[at]);
    if (byte >= 'a' && byte <= 'z') byte = static_cast<uint8_t>(byte - 32);
    AppendByte(tail, byte);
  }
}

bool WriteOfferPrompt(const Text&) { return false; }

bool HidesDottedNames() { return false; }

void WalkListing(int16_t drive, const uint8_t* directory, uint16_t length) {
  std::string path = storage::DriveRoot(drive);
  path.append(reinterpret_cast<const char*>(directory), length);
  console.walkListings.push_back(path);
}

uint8_t ArgumentSeparator() { return ' '; }

SearchPlan ChosenSearchPlan() { return console.plan; }

void NearSpelling(const uint8_t* path, uint16_t length) {
  console.nearSpelling.assign(reinterpret_cast<const char*>(path), length);
}

void NoteOutcome(Outcome outcome, const Text& subject) {
  console.noted.push_back(
      {outcome, std::string(reinterpret_cast<const char*>(subject.bytes), subject.length)});
}

void EndProgram() { scripted_console::Leave(scripted_console::Ending::kEndProgram); }

bool BothHandlesAreConsole() { return console.stdinIsConsole && console.stdoutIsConsole; }

uint16_t CodeSegment() { return scripted_console::kCodeSegment; }
