// ScanDirectory, MatchName and TakeMatch.
#include "core/search/directory_scan.h"

#include "core/services/console_services.h"
#include "core/services/directory_services.h"
#include "core/seam/dos_codes.h"
#include "core/seam/low_level.h"
#include "core/record/search_state.h"

namespace {

// Acts on the absolute match in `path` on drive `drive`: enters it and ends,
// enters it and sets found, offers it, or passes over it. True tells the
// scan to stop.
bool ActOnMatch();
// Keeps the matching `entryName` of a walk slot's scan in laterMatches for
// the end of its level (true: stop, when it had to be taken at once).
bool DeferMatch();

// A relative match (current directory, parent, root of the current drive) is
// named by trying it: change there, read where that is, and change back.
//
// The way back is the directory that was current on the current drive before
// the trial. It is the start directory unless a drive prefix moved to another
// drive; a change to the start directory would then leave this drive inside
// the match, since a path that names another drive never moves the current
// drive's own directory.
void ResolveRelativeMatch() {
  GetCurrentPath(state.returnDir);

  Assign(state.path, state.dirPrefix);
  Append(state.path, state.entryName);
  ChangeDirectory(0, state.path);

  GetCurrentPath(state.heldPath);

  ChangeDirectory(state.drive, state.returnDir);

  Assign(state.path, state.heldPath);
}

void EnterPath() { ChangeDirectory(state.drive, state.path); }

bool AlreadyOffered() { return StackHolds(state.offeredPaths, state.path); }

// A path is offered only once it is kept, so that it is never offered
// again: offered unkept, past a full table, the same directories came back
// from the walk again and again.
bool RecordOffer() {
  if (!PushText(state.offeredPaths, state.path)) return false;
  ++state.offeredCount;
  return true;
}

// Writes the offer, reads the one-key answer; true when the answer is C.
bool OfferAndContinue() {
  if (!WriteOfferPrompt(state.path)) {
    Assign(state.lineText, state.path);
    AppendByte(state.lineText, '>');
    state.noNewline = true;
    WriteLine();
    state.noNewline = false;
  }
  ReadKey(state.answer);
  UpperCaseAscii(state.answer);
  WriteLine(" ");
  return Equal(state.answer, "C");
}

// A subdirectory is an entry with the directory bit, whatever its read-only,
// archive or other bits; hidden and system entries (and a volume label) stay
// out, as the find already leaves them out.
// A quick look for a dotted name on a platform that hides names by their
// dot takes hidden directories too (takeHidden).
constexpr int16_t kKeptOut = dos::kHidden | dos::kSystem | dos::kVolumeLabel;

bool IsSubdirectory(int16_t attribute) {
  const int16_t keptOut = state.takeHidden ? kKeptOut & ~dos::kHidden : kKeptOut;
  return (attribute & dos::kDirectory) != 0 && (attribute & keptOut) == 0;
}

// A hidden directory, which a walk that enters them queues without taking
// it as a match.
bool IsHiddenDirectory(int16_t attribute) {
  return (attribute & dos::kDirectory) != 0 &&
         (attribute & kKeptOut) == dos::kHidden;
}

bool IsDotName(const Text& name) {
  return (name.length == 1 && name.bytes[0] == '.') ||
         (name.length == 2 && name.bytes[0] == '.' && name.bytes[1] == '.');
}

// A walk that widens outward lists an ancestor after the subtree of one of
// its children: that child is not queued again, its subtree walked twice.
bool IsWalkedChild() {
  if (!NearestFirst() || state.skipLength == 0 || state.entryName.length != state.skipLength) {
    return false;
  }
  const uint8_t* walked = state.walkedSubtree.bytes + state.skipStart;
  for (uint16_t i = 0; i < state.skipLength; ++i) {
    if (state.entryName.bytes[i] != walked[i]) return false;
  }
  return true;
}

// "." and ".." (below a root, and in a host directory posing as a drive's
// root) would walk a directory again as its own child, so they are never
// queued.
// A hidden directory (~/.cache, a project's .venv or .github) is walked as
// though it stood kFartherSteps steps away instead of one, so that what it
// holds comes after what lies in plain sight as near; a repository's own
// records (.git) are never walked. Chosen on the bench home's intentions
// (bench/HOME.md): at 4, q numpy or q site-packages from a Python project
// finds its .venv's and q workflows its .github's, while q systemd from the
// home goes to /etc/systemd (4 steps) and not ~/.config/systemd (2, which at
// 3 tied and was met first). The entry
// waits in the queue with one mark for each level it has still to wait,
// and the platform is told of it when it is due.
constexpr uint16_t kFartherSteps = 4;
// Each step into and inside a generated tree (what the work tree ignores,
// a cache) counts so many: q dist, q build and q types from a monorepo's
// top go to its packages' and not to node_modules/, q java in a Gradle
// project to src/main/java and not build/classes/java, while what only such
// a tree holds (target/debug/deps, vendor/) is still found. Chosen on the
// bench home's intentions (bench/HOME.md, docs/HOST.md).
constexpr uint16_t kGeneratedSteps = 2;

// A directory of a generated tree, which a walk nearest first meets only
// once it is due, as farther than it stands.
bool CountsFarther() {
  return NearestFirst() && state.walkHidden && (state.attribute & dos::kGenerated) != 0 &&
         (state.attribute & dos::kHidden) == 0;
}

void QueueFarther(uint16_t steps, uint8_t mark) {
  if (Equal(state.entryName, ".GIT")) return;
  const Text& parent = state.dirQueue.front;
  Text& entry = state.heldPath;
  const uint32_t length = parent.length + 1u + state.entryName.length + (steps - 1u);
  if (length > kTextCapacity) return;  // too long to carry its marks: left out
  Assign(entry, parent);
  AppendByte(entry, '\\');
  Append(entry, state.entryName);
  for (uint16_t at = 1; at < steps; ++at) AppendByte(entry, mark);
  if (!AppendEntry(state.dirQueue, entry.bytes, entry.length, nullptr, 0, false)) return;
  ++state.queueLength;
  const uint16_t at = parent.length > 2 ? 3 : 2;  // the walk's entries name their drive
  DirectoryWaits(state.driveTable[state.driveIndex], parent.bytes + at,
                 static_cast<uint16_t>(parent.length - at), state.entryName.bytes,
                 state.entryName.length);
}

// A hidden directory that a dotted name let the find show is matched; it is
// walked only as a walk that enters hidden directories walks them.
void RecordName() {
  ++state.nameCount;
  if (!state.queueNames || IsDotName(state.entryName) || IsWalkedChild()) return;
  if (NearestFirst() && (state.attribute & dos::kHidden) != 0) {
    if (state.walkHidden) QueueFarther(kFartherSteps, kWaitMark);
    return;
  }
  if (CountsFarther()) {
    QueueFarther(kGeneratedSteps, kGeneratedMark);
    return;
  }
  const Text& parent = state.dirQueue.front;
  const Text& name = state.entryName;
  const bool kept =
      parent.length > 0
          ? AppendEntry(state.dirQueue, parent.bytes, parent.length, name.bytes, name.length, true)
          : AppendEntry(state.dirQueue, name.bytes, name.length, nullptr, 0, false);
  if (!kept) {
    state.walkDropped = true;
    return;
  }
  ++state.queueLength;
  // The platform is told the path past the drive that a walk's entries name.
  const uint16_t at = !state.entriesNameDrive ? 0 : parent.length > 2 ? 3 : 2;
  DirectoryQueued(state.driveTable[state.driveIndex], parent.bytes + at,
                  static_cast<uint16_t>(parent.length - at), name.bytes, name.length);
}

// An exact name goes before the longer names that begin with it: with DOOM2
// stored before DOOM, DOOM means DOOM. Only a pattern that holds no "?" (nor
// "*") has an exact name; searching nearest first, one that may stand
// anywhere in a name has one too (TYPES before MYTYPES).
bool ExactNameFirst() {
  return (!state.anywhere || NearestFirst()) && FindByte(state.pattern, '?') < 0 &&
         FindByte(state.pattern, '*') < 0 && (!NearestFirst() || FindByte(state.pattern, '[') < 0);
}

bool IsExactName() { return Equal(state.entryName, state.pattern); }

// The matches that only begin with the pattern, after the exact name: a
// second listing of the same place, in stored order, recording nothing.
// Only the subdirectories that the first listing recorded are looked at.
void TakeLongerMatches() {
  FindFirst();
  int32_t seen = 0;
  while (state.result == 0 && seen < state.nameCount) {
    if (IsSubdirectory(state.attribute)) {
      ++seen;
      if (!CountsFarther() && MatchName() && !IsExactName() && TakeMatch()) return;
    }
    FindNext();
  }
}

}  // namespace

namespace {

uint16_t NextCharacter(const Text& name, uint16_t at) {
  return static_cast<uint16_t>(at + CharacterLength(name.bytes + at, name.length - at));
}

// Byte strings in the order of their characters: UTF-8 keeps the order of
// the code points, and a platform of one-byte characters that of its bytes.
int CompareCharacters(const uint8_t* a, uint16_t aLength, const uint8_t* b, uint16_t bLength) {
  for (uint16_t i = 0; i < aLength && i < bLength; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return aLength == bLength ? 0 : (aLength < bLength ? -1 : 1);
}

// The "]" that closes the bracket class opening at `open` in the pattern,
// as shells read one: a "!" or "^" first negates it, a "]" first (after
// it) is one of its characters. 0 when none closes it, and the "[" is then
// a character like any other.
uint16_t ClassEnd(const Text& pattern, uint16_t open) {
  uint16_t at = static_cast<uint16_t>(open + 1);
  if (at < pattern.length && (pattern.bytes[at] == '!' || pattern.bytes[at] == '^')) ++at;
  if (at < pattern.length && pattern.bytes[at] == ']') ++at;
  while (at < pattern.length && pattern.bytes[at] != ']') ++at;
  return at < pattern.length ? at : 0;
}

// Whether the character `c` is one of the class between `open` and `close`:
// its characters and ranges (A-Z, by the order of the characters), or,
// negated, none of them.
bool InClass(const Text& pattern, uint16_t open, uint16_t close, const uint8_t* c,
             uint16_t length) {
  uint16_t at = static_cast<uint16_t>(open + 1);
  const bool negated = pattern.bytes[at] == '!' || pattern.bytes[at] == '^';
  if (negated) ++at;
  bool in = false;
  while (at < close) {
    const uint8_t* low = pattern.bytes + at;
    const uint16_t lowLength = CharacterLength(low, static_cast<uint16_t>(close - at));
    at = static_cast<uint16_t>(at + lowLength);
    const uint8_t* high = low;
    uint16_t highLength = lowLength;
    if (at + 1 < close && pattern.bytes[at] == '-') {
      high = pattern.bytes + at + 1;
      highLength = CharacterLength(high, static_cast<uint16_t>(close - at - 1));
      at = static_cast<uint16_t>(at + 1 + highLength);
    }
    if (CompareCharacters(low, lowLength, c, length) <= 0 &&
        CompareCharacters(c, length, high, highLength) <= 0) {
      in = true;
    }
  }
  return in != negated;
}

// As shells read a pattern: "*" fits any run of characters, none included,
// "?" exactly one character, and a bracket class ([ABC], [A-Z], [!X]) one
// of its characters; the name must begin with the pattern (or, `anywhere`,
// hold it), what follows is free. Each "*" met moves the point to go back
// to, so a failed try resumes one character further into the name from the
// last "*", never before it.
bool FitsAsShellsRead() {
  const Text& name = state.entryName;
  const Text& pattern = state.pattern;
  bool starMet = state.anywhere;
  uint16_t p = 0;
  uint16_t n = 0;
  uint16_t backToP = 0;
  uint16_t backToN = 0;
  while (p < pattern.length) {
    const uint8_t wanted = pattern.bytes[p];
    if (wanted == '*') {
      starMet = true;
      backToP = ++p;
      backToN = n;
      continue;
    }
    const uint16_t close = wanted == '[' ? ClassEnd(pattern, p) : 0;
    if (close != 0) {
      if (n < name.length) {
        const uint16_t next = NextCharacter(name, n);
        if (InClass(pattern, p, close, name.bytes + n, static_cast<uint16_t>(next - n))) {
          n = next;
          p = static_cast<uint16_t>(close + 1);
          continue;
        }
      }
    } else if (n < name.length && (wanted == '?' || wanted == name.bytes[n])) {
      n = wanted == '?' ? NextCharacter(name, n) : static_cast<uint16_t>(n + 1);
      ++p;
      continue;
    }
    if (!starMet || backToN >= name.length) return false;
    backToN = NextCharacter(name, backToN);
    n = backToN;
    p = backToP;
  }
  return true;
}

}  // namespace

namespace {

// Position by position from the start of the name, a "?" taking one
// character of the name (or none past its end), however many bytes the
// platform's characters have.
bool FitsFromTheStart() {
  const Text& name = state.entryName;
  const Text& pattern = state.pattern;
  uint16_t at = 0;
  for (uint16_t i = 0; i < pattern.length; ++i) {
    if (pattern.bytes[i] == '?') {
      if (at < name.length) {
        at = static_cast<uint16_t>(at + CharacterLength(name.bytes + at, name.length - at));
      }
      continue;
    }
    if (at >= name.length || name.bytes[at] != pattern.bytes[i]) return false;
    ++at;
  }
  return true;
}

// Anywhere in the name, byte for byte: a pattern without "?". Out of line,
// so that the comparison from the start, which a walk makes for every
// subdirectory, costs no more than it needs.
[[gnu::noinline]] bool FitsAnywhere() {
  const Text& name = state.entryName;
  const Text& pattern = state.pattern;
  if (pattern.length > name.length) return false;
  const uint16_t lastStart = name.length - pattern.length;
  for (uint16_t start = 0; start <= lastStart; ++start) {
    uint16_t k = 0;
    while (k < pattern.length && name.bytes[start + k] == pattern.bytes[k]) ++k;
    if (k == pattern.length) return true;
  }
  return false;
}

}  // namespace

bool MatchName() {
  if (NearestFirst()) return FitsAsShellsRead();
  // Without a "?" the comparison from the start is the plain comparison of
  // the pattern's bytes, so only a pattern that may stand anywhere needs the
  // scan for "?": done for every subdirectory a walk saw, it and the same
  // scans of ExactNameFirst were a ninth of Q.COM's miss walk.
  if (state.anywhere && FindByte(state.pattern, '?') < 0) return FitsAnywhere();
  return FitsFromTheStart();
}

bool PatternFitsADotName() {
  Assign(state.entryName, ".");
  bool fits = MatchName();
  Assign(state.entryName, "..");
  fits = MatchName() || fits;
  Clear(state.entryName);
  return fits;
}

bool TakeMatch() {
  Assign(state.path, state.dirPrefix);
  Append(state.path, state.entryName);
  state.drive = state.driveTable[state.driveIndex];
  if (state.drive == 0) ResolveRelativeMatch();
  return ActOnMatch();
}

namespace {

bool ActOnMatch() {
  if (state.partCount != 0) {
    EnterPath();
    state.found = true;
    return true;
  }
  if (state.allMode) {
    if (AlreadyOffered()) return false;
    if (!RecordOffer()) {
      // No room to keep another: the offers end as after the last one, and
      // the run ends where it began.
      state.offersEnded = true;
      return true;
    }
    if (OfferAndContinue()) return false;
    EnterPath();
    EndProgram();
  }
  if (Equal(state.path, state.startDir)) return false;
  EnterPath();
  EndProgram();
}

}  // namespace

namespace {

bool SameBytes(const uint8_t* a, const uint8_t* b, uint16_t count) {
  while (count > 0 && *a == *b) {
    ++a;
    ++b;
    --count;
  }
  return count == 0;
}

// Whether `a` and `b`, whose first bytes differ and whose lengths differ by
// one at most, are one edit apart.
bool OneEditAt(const uint8_t* a, uint16_t aLength, const uint8_t* b, uint16_t bLength) {
  if (aLength > bLength) return SameBytes(a + 1, b, bLength);
  if (bLength > aLength) return SameBytes(a, b + 1, aLength);
  return SameBytes(a + 1, b + 1, static_cast<uint16_t>(aLength - 1)) ||
         (aLength > 1 && a[0] == b[1] && a[1] == b[0] &&
          SameBytes(a + 2, b + 2, static_cast<uint16_t>(aLength - 2)));
}

// Whether `a` and `b` are at most `most` (1 or 2) edits apart: a byte
// missing, added or changed, or two neighbours swapped. Past the bytes they
// share at the start, one of the four edits is made at the first that
// differs, and the rest are within one edit fewer. Most names are passed
// over by their length or within their first bytes. On the miss over the
// 52,609-directory bench home (callgrind, no read-ahead) the search for a
// spelling took 1.9% more instructions with a 7-letter name and 2.9% with a
// 9-letter one; a table of edits took 6.5% with the 9-letter one.
bool WithinEdits(const uint8_t* a, uint16_t aLength, const uint8_t* b, uint16_t bLength,
                 int16_t most) {
  const int32_t difference = static_cast<int32_t>(aLength) - bLength;
  if (difference > most || -difference > most) return false;
  while (aLength > 0 && bLength > 0 && *a == *b) {
    ++a;
    ++b;
    --aLength;
    --bLength;
  }
  if (aLength == 0 || bLength == 0) return true;
  if (most == 1) return OneEditAt(a, aLength, b, bLength);
  const uint16_t aRest = static_cast<uint16_t>(aLength - 1);
  const uint16_t bRest = static_cast<uint16_t>(bLength - 1);
  return WithinEdits(a + 1, aRest, b + 1, bRest, 1) || WithinEdits(a + 1, aRest, b, bLength, 1) ||
         WithinEdits(a, aLength, b + 1, bRest, 1) ||
         (aLength > 1 && bLength > 1 && a[0] == b[1] && a[1] == b[0] &&
          WithinEdits(a + 2, static_cast<uint16_t>(aLength - 2), b + 2,
                      static_cast<uint16_t>(bLength - 2), 1));
}

// While the walk finds nothing it keeps the first name, the nearest, that
// is one edit from the pattern, two for a pattern of 8 characters or more.
void NoteSpelling() {
  const Text& pattern = state.pattern;
  const Text& name = state.entryName;
  if (!WithinEdits(pattern.bytes, pattern.length, name.bytes, name.length,
                   pattern.length >= 8 ? 2 : 1)) {
    return;
  }
  Assign(state.path, state.dirPrefix);
  Append(state.path, name);
  NearSpelling(state.path.bytes, state.path.length);
  state.spellingSought = false;
}

}  // namespace

void ScanDirectory() {
  // Longer matches wait for a second listing until the exact name has been
  // met with none waiting before it; from then on they are taken as met.
  // Whether an exact name goes first is asked at the scan's first match:
  // most scans of a walk have none.
  bool exactFirstKnown = false;
  bool exactFirst = false;
  bool exactMet = false;
  bool longerWaiting = false;
  FindFirst();
  state.nameCount = 0;
  while (state.result == 0) {
    if (CountsFarther()) {
      RecordName();  // matched once it is due
    } else if (IsSubdirectory(state.attribute)) {
      if (MatchName()) {
        if (!exactFirstKnown) {
          exactFirst = ExactNameFirst();
          exactFirstKnown = true;
        }
        if (exactFirst && IsExactName()) exactMet = true;
        const bool longer = exactFirst && !IsExactName();
        if (longer && DeferringLonger()) {
          if (DeferMatch()) return;
        } else if (longer && (!exactMet || longerWaiting)) {
          longerWaiting = true;
        } else if (TakeMatch()) {
          return;
        }
      } else if (NearestFirst() && state.spellingSought) {
        NoteSpelling();
      }
      RecordName();
    } else if (NearestFirst() && state.walkHidden && IsHiddenDirectory(state.attribute)) {
      RecordName();
    }
    FindNext();
  }
  if (longerWaiting) TakeLongerMatches();
}

namespace {

// A walk slot's match is an absolute path already, so it can wait as a
// text. Past the table's room it is taken as met: the order of the level
// bends, nothing is lost.
bool DeferMatch() {
  Assign(state.path, state.dirPrefix);
  Append(state.path, state.entryName);
  TextTable<kLaterSlots, kLaterPoolBytes>& later = state.laterMatches;
  if (later.count + 1u >= kLaterSlots || later.used + state.path.length > kLaterPoolBytes) {
    return TakeMatch();
  }
  SetEntry(later, static_cast<uint16_t>(later.count + 1), state.path);
  return false;
}

}  // namespace

bool ConsiderName() {
  if (HidesDottedNames() && !state.takeHidden && state.entryName.length > 0 &&
      state.entryName.bytes[0] == '.') {
    return false;
  }
  if (!MatchName()) return false;
  if (ExactNameFirst() && !IsExactName()) return DeferMatch();
  return TakeMatch();
}

// A waiting match names its drive: the walk's entries are of any drive.
bool TakeLaterMatches() {
  TextTable<kLaterSlots, kLaterPoolBytes>& later = state.laterMatches;
  for (uint16_t i = 1; i <= later.count; ++i) {
    GetEntry(later, i, state.path);
    state.drive = static_cast<int16_t>(state.path.bytes[0] - 64);
    if (ActOnMatch()) {
      ClearTable(later);
      return true;
    }
  }
  ClearTable(later);
  return false;
}
