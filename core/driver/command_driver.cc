// The command driver: tail normalisation, the fast paths, the split into
// components, the offer-all banner, the component loop and the help screen.
#include "core/driver/command_driver.h"

#include "core/services/console_services.h"
#include "core/services/directory_services.h"
#include "core/seam/low_level.h"
#include "core/seam/switch_words.h"
#include "core/record/search_state.h"
#include "core/search/search_plan.h"

namespace {

constexpr const char* kDriveLetterRun = "CDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int16_t kMaxComponents = kPartSlots - 1;

void ChangeUpOneLevel() { ChangeDirectory(0, ".."); }

// Adds a component; past the capacity of `parts` the rest are left out, which
// only a host tail of more than 100 components can reach.
void AddComponent(const uint8_t* bytes, uint16_t length) {
  if (state.partCount >= kMaxComponents) return;
  ++state.partCount;
  SetEntry(state.parts, static_cast<uint16_t>(state.partCount), bytes, length);
}

void WriteBanner() {
  if (!state.allMode) return;
  WriteLine(" ");
  if (state.partCount == 0) {
    WriteLine("Multiple Directory Search");
    WriteLine("Press `C' to continue search, any other key to end");
  } else {
    WriteLine("Cannot search for ALL matches when more than one subdirectory is requested.");
    state.allMode = false;
  }
  WriteLine(" ");
}

bool IsHelpWord(const Text& text) {
  for (const char* word : kHelpWords) {
    if (Equal(text, word)) return true;
  }
  return false;
}

bool EndsComponent(const Text& text, uint16_t at) {
  return at == text.length || text.bytes[at] == '\\' || text.bytes[at] == ' ';
}

// "." and ".." name places relative to the current directory: a tail that
// begins with one (".", ".\DOS", "..\X") is not a path from the root. Tried
// from the root, "." was the root itself and ".\DOS" the root's DOS.
bool BeginsAtCurrentDirectory(const Text& tail) {
  if (tail.length == 0 || tail.bytes[0] != '.') return false;
  if (EndsComponent(tail, 1)) return true;
  return tail.bytes[1] == '.' && EndsComponent(tail, 2);
}

void RestoreStartText() {
  AssignBytes(state.path, state.startDir.bytes + 3, state.startDir.length - 3u);
}

// Whether the drive can be read: its current directory comes back. That
// reads no medium, and a drive letter that can be selected with nothing
// behind it (DOSBox's empty A: and B:) has none.
bool DriveIsUsable(uint8_t letter) {
  if (letter < 'A' || letter > 'Z') return false;
  GetCurrentDirectory(static_cast<DriveNumber>(letter - 64));
  return state.result == 0;
}

// A drive prefix selects the drive and tries the start directory's text on
// it, relative to that drive's own current directory. A prefix that names no
// usable drive changes nothing and ends the run: it used to leave the user
// on a drive that does not exist, or at the root of the current one.
void TakeDrivePrefix() {
  const uint8_t letter = state.commandText.bytes[0];
  const DriveNumber asked = static_cast<DriveNumber>(letter - 64);
  bool usable = DriveIsUsable(letter);
  RestoreStartText();
  if (usable) {
    ChangeDirectory(asked, state.path);
    if (state.drive != asked) {
      // Not selected after all: the change was tried on the start drive.
      usable = false;
      ChangeDirectory(state.startDrive, state.startDir);
      RestoreStartText();
    }
  }
  if (!usable) {
    AssignBytes(state.pattern, state.commandText.bytes, 2);
    NoteOutcome(Outcome::kNoUsableDrive, state.pattern);
    EndProgram();
  }
  state.namedDrive = asked;
  Keep(state.commandText, 2, state.commandText.length);
}

// Searching nearest first, "*" is read as shells read it, any run of
// characters: the pattern is the component again, only a leading "*" taken
// off (it sets `anywhere`). The words above were told apart in DOS's form.
void KeepStars(int16_t k) {
  GetEntry(state.parts, static_cast<uint16_t>(k), state.pattern);
  if (state.anywhere) Keep(state.pattern, 1, state.pattern.length);
}

// A component found nowhere ends the run where it began: the next component
// searched from wherever the last one led, or from where the person stood,
// would land in a place that only looks right (clinet-a src entering another
// project's src).
[[noreturn]] void EndWhereItBegan() {
  ChangeDirectory(state.startDrive, state.startDir);
  EndProgram();
}

void WriteHelpLine(const char* literal) {
  Assign(state.lineText, literal);
  Append(state.lineText, "\r\n");
  DosWriteText(state.lineText);
}

// Only blanks: a tab typed after the name is part of it, as DOS reads it.
void TrimRight() {
  while (state.commandText.length > 0 &&
         state.commandText.bytes[state.commandText.length - 1] == ' ') {
    --state.commandText.length;
  }
}

}  // namespace

void SplitComponents() {
  state.partCount = 0;
  Text& text = state.commandText;
  const uint8_t between = ArgumentSeparator();
  auto separates = [between](uint8_t byte) { return byte == '\\' || byte == between; };
  uint16_t first = 0;
  uint16_t last = text.length;
  while (first < last && separates(text.bytes[first])) ++first;
  while (last > first && separates(text.bytes[last - 1])) --last;
  Keep(text, first, static_cast<uint16_t>(last - first));
  SetEntry(state.parts, 1, text);
  // The components are the runs between separators: runs of separators
  // count as one, so no component is ever empty. Positions count from 0.
  uint16_t runs = 0;
  for (uint16_t i = 0; i < text.length; ++i) {
    if (!separates(text.bytes[i]) && (i == 0 || separates(text.bytes[i - 1]))) ++runs;
  }
  if (runs > 1) {
    uint16_t at = 0;
    while (at < text.length) {
      uint16_t end = at;
      while (end < text.length && !separates(text.bytes[end])) ++end;
      AddComponent(text.bytes + at, static_cast<uint16_t>(end - at));
      at = end;
      while (at < text.length && separates(text.bytes[at])) ++at;
    }
  }
  state.partLimit = state.partCount == 0 ? 1 : state.partCount;
}

namespace {

// Resolves component `k` (1-based) of `parts`; called by the component loop.
void ResolveComponent(int16_t k) {
  GetEntry(state.parts, static_cast<uint16_t>(k), state.pattern);
  Text& pattern = state.pattern;
  state.anywhere = pattern.length > 0 && pattern.bytes[0] == '*';
  if (state.anywhere) Keep(pattern, 1, pattern.length);
  for (uint16_t i = 0; i < pattern.length; ++i) {
    if (pattern.bytes[i] == '*') pattern.bytes[i] = '?';
  }
  // DOS reads a name typed with a dot at its end and none before it as the
  // name alone (PROJ1. is PROJ1), so it is searched for so; kept, the dot
  // asked for a longer name and the PROJ1 here was never entered. Searching
  // nearest first, the host reads names as its shells do.
  if (!NearestFirst() && pattern.length > 1 &&
      FindByte(pattern, '.') == static_cast<int32_t>(pattern.length - 1)) {
    --pattern.length;
  }
  if (Equal(pattern, "..") || pattern.length == 0) {
    ChangeUpOneLevel();
  } else if (Equal(pattern, ".")) {
    // Nothing: the component names the directory we are in.
  } else if (IsHelpWord(pattern) && state.partCount == 0) {
    ShowHelp();
  } else {
    if (NearestFirst()) KeepStars(k);
    SearchComponent();
    if (!state.found) {
      // A walk that left directories out has not shown that the name is
      // nowhere; the user is told, and a batch file sees errorlevel 2.
      const bool incomplete = state.walkDropped;
      if (incomplete) WriteLine("Not every directory searched: not enough memory");
      GetEntry(state.parts, static_cast<uint16_t>(k), state.pattern);
      NoteOutcome(incomplete ? Outcome::kNotAllSearched : Outcome::kNotFound, state.pattern);
      if (NearestFirst()) EndWhereItBegan();
    }
  }
}

}  // namespace

void ShowHelp() {
  WriteHelpLine(" ");
  WriteHelpLine("Q - goes to a directory named in full or in part");
  WriteHelpLine(" ");
  WriteHelpLine("Q <subdir>        changes to specified subdirectory (you can use partial names)");
  WriteHelpLine("Q <drive>         changes to drive letter (e.g., Q C:, Q D:, etc.)");
  WriteHelpLine("Q                 moves to next level up in the directory structure");
  WriteHelpLine("Q <subdir> /ALL   searches for all possible directory matches");
  WriteHelpLine("Q /HELP           produces this help screen");
  WriteHelpLine(" ");
  Assign(state.lineText, "The Q program will look through the current drive, then drives C - ");
  if (state.driveLetters.length > 0) {
    AppendByte(state.lineText, state.driveLetters.bytes[state.driveLetters.length - 1]);
  }
  Append(state.lineText, "\r\n");
  DosWriteText(state.lineText);
  WriteHelpLine(" ");
  EndProgram();
}

void LearnLastDrive() {
  state.lastDrive = static_cast<DriveNumber>(ProbeLastDrive() - 64);
  // With A as the last drive the count is negative; no letters serve every use.
  Clear(state.driveLetters);
  for (int16_t i = 0; i < state.lastDrive - 2; ++i) {
    AppendByte(state.driveLetters, static_cast<uint8_t>(kDriveLetterRun[i]));
  }
}

void RunCommand() {
  state.allMode = false;
  const SearchPlan plan = ChosenSearchPlan();
  state.nearestFirst = plan != SearchPlan::kDriveByDrive;
  state.belowOnly = plan == SearchPlan::kNearestBelow;

  LearnLastDrive();

  CommandTail(state.commandText);
  TrimRight();
  int32_t option = FindText(state.commandText, kAllMatchesSwitch);
  if (option >= 0) {
    state.allMode = true;
    state.commandText.length = static_cast<uint16_t>(option);
  }
  TrimRight();

  if (state.commandText.length == 0) {
    ChangeUpOneLevel();
    EndProgram();
  }

  // The start position: drive, and the directory in absolute form.
  GetCurrentPath(state.startDir);
  state.startDrive = state.drive;
  state.offeredCount = 1;
  ClearStack(state.offeredPaths);
  if (!PushText(state.offeredPaths, state.startDir)) OutOfStringSpace();

  if (state.commandText.length >= 2 && state.commandText.bytes[1] == ':') TakeDrivePrefix();

  // Direct attempt: the tail as a path from the root of the current drive,
  // unless it only repeats the start directory's own text or begins where
  // the user stands. Searching nearest first a name means the nearest, and
  // the drive's root is no nearer than any other place: only a path after a
  // drive's letter is tried so.
  UpperCaseAscii(state.path);
  if ((!NearestFirst() || state.namedDrive != 0) && !Equal(state.path, state.commandText) && !state.allMode &&
      !BeginsAtCurrentDirectory(state.commandText)) {
    GetCurrentDirectory(0);
    AssignDriveRoot(state.path, state.drive);
    const Text& tail = state.commandText;
    const uint16_t skip = tail.length > 0 && tail.bytes[0] == '\\' ? 1 : 0;
    AppendBytes(state.path, tail.bytes + skip, tail.length - skip);
    ChangeDirectory(state.drive, state.path);
    if (state.result == 0) EndProgram();
  }

  SplitComponents();
  WriteBanner();
  const int16_t limit = state.partLimit;
  for (int16_t k = 1; k <= limit; ++k) ResolveComponent(k);
  EndProgram();
}
