// SearchComponent and its phases: the quick look around the current position,
// then a breadth-first walk of every drive from C to the last drive.
#include "core/search/search_plan.h"

#include "core/services/console_services.h"
#include "core/services/directory_services.h"
#include "core/seam/dos_codes.h"
#include "core/seam/low_level.h"
#include "core/record/search_state.h"
#include "core/search/directory_scan.h"

namespace {

constexpr int16_t kFirstDriveSlot = 3;  // slots 0..2 are relative places, 3 is drive C

// The phases of SearchComponent (below), each true when the component was
// entered: the places around the current position, the walk of every drive
// from C, the walk that widens outward, and the breadth-first walk of the
// queue that the last two share.
bool QuickLook();
bool DeepSearch();
bool WalkOutward();
bool SearchTree();

void SetRootText(RootText& root, const char* literal) {
  root.length = 0;
  while (literal[root.length] != 0) {
    root.bytes[root.length] = static_cast<uint8_t>(literal[root.length]);
    ++root.length;
  }
}

// Makes `slot` the root of `drive`: its letter and ":\".
void SetDriveSlot(int16_t slot, DriveNumber drive) {
  state.driveTable[slot] = drive;
  RootText& root = state.rootTable[slot];
  root.length = static_cast<uint8_t>(dos::WriteDriveRoot(root.bytes, drive));
}

void FillSlots() {
  for (int16_t slot = 0; slot < kFirstDriveSlot; ++slot) state.driveTable[slot] = 0;
  SetRootText(state.rootTable[0], "");
  SetRootText(state.rootTable[1], "..\\");
  SetRootText(state.rootTable[2], "\\");
  for (int16_t slot = kFirstDriveSlot; slot <= state.lastDrive && slot < kSearchSlots; ++slot) {
    SetDriveSlot(slot, slot);
  }
}

// Sets driveIndex, root and dirPrefix for a slot and clears found.
void EnterSlot(int16_t slot) {
  state.driveIndex = slot;
  const RootText& root = state.rootTable[slot];
  AssignBytes(state.root, root.bytes, root.length);
  Assign(state.dirPrefix, state.root);
  state.found = false;
}

// The search for a component ends when it was entered, or when the offers
// have ended for want of room to keep another.
bool ComponentDone() { return state.found || state.offersEnded; }

// Esc, Ctrl-C or Ctrl-Break stopped the walk (TakeStopKey, before each
// directory): DOS users press the latter two to stop a program, and each
// stops it also when typed behind other keys, which wait for the next
// prompt; the key that stops it is used up.
[[noreturn]] void AbortWalk() {
  WriteLine("Directory Search Aborted");
  Clear(state.lineText);
  NoteOutcome(Outcome::kAborted, state.lineText);
  EndProgram();
}

int16_t LastSlot() { return state.lastDrive < kSearchSlots ? state.lastDrive : kSearchSlots - 1; }

// Appends `length` bytes of `from`, cut or padded with "?" to `width`
// characters.
void AppendHalf(Text& mask, const uint8_t* from, uint16_t length, uint16_t width) {
  uint16_t kept = 0;
  uint16_t characters = 0;
  while (kept < length && characters < width) {
    kept = static_cast<uint16_t>(kept + CharacterLength(from + kept, length - kept));
    ++characters;
  }
  AppendBytes(mask, from, kept);
  for (; characters < width; ++characters) AppendByte(mask, '?');
}

// The quick look's mask, built by halves as an 8.3 mask: what the pattern
// holds before its first dot, then "." and what follows the dot. Made from
// the whole pattern, a dotted one gave a mask with two dots that no name
// fits, so PROJ.OLD was never seen in the places nearby.
void SetQuickLookMask() {
  const Text& pattern = state.pattern;
  // A name that may fit anywhere cannot be asked of DOS by its beginning:
  // the places nearby list every name and MatchName holds each against the
  // pattern, as the walk does. Asked by the pattern, `Q *UB1` passed over
  // the SUB1 beside it for a farther one, or never found it on a floppy.
  if (state.anywhere) {
    Assign(state.mask, "????????.???");
    return;
  }
  const int32_t dot = FindByte(pattern, '.');
  const uint16_t nameLength = dot < 0 ? pattern.length : static_cast<uint16_t>(dot);
  Clear(state.mask);
  AppendHalf(state.mask, pattern.bytes, nameLength, 8);
  AppendByte(state.mask, '.');
  const uint16_t extensionStart = dot < 0 ? pattern.length : static_cast<uint16_t>(dot + 1);
  const uint16_t extensionAt = state.mask.length;
  AppendHalf(state.mask, pattern.bytes + extensionStart,
             static_cast<uint16_t>(pattern.length - extensionStart), 3);
  // A second dot in the mask is read as each DOS pleases (DOSBox delivers
  // nothing for "????????..??", so the ".." that "..??" fits went unseen
  // nearby): it stands as "?", which fits whatever the dot fits.
  for (uint8_t* at = state.mask.bytes + extensionAt; at < state.mask.bytes + state.mask.length;
       ++at) {
    if (*at == '.') *at = '?';
  }
}

}  // namespace

// Searching nearest first there is no quick look: the places nearby are
// the walk's own first steps, each at its distance.
void SearchComponent() {
  state.deferLonger = false;
  state.walkDropped = false;
  // Searching nearest first, a dot name may be a near spelling of the
  // pattern: the finds deliver them there whatever the pattern.
  DotEntriesWanted(NearestFirst() || PatternFitsADotName());
  if (NearestFirst()) {
    WalkOutward();
    return;
  }
  SetQuickLookMask();
  FillSlots();
  if (QuickLook()) return;
  DeepSearch();
}

namespace {

// A name that itself begins with "." names what the host hides by its dot
// (~/.config): typed so, it matches hidden directories too, which the walk
// still never enters.
bool NamesAHiddenDirectory() {
  const Text& pattern = state.pattern;
  if (pattern.length < 2 || pattern.bytes[0] != '.' || Equal(pattern, "..")) return false;
  return HidesDottedNames();
}

bool QuickLook() {
  state.queueNames = false;
  state.takeHidden = NamesAHiddenDirectory();
  for (int16_t slot = 0; slot <= LastSlot(); ++slot) {
    if (state.driveTable[slot] == state.startDrive) continue;
    EnterSlot(slot);
    ScanDirectory();
    if (ComponentDone()) {
      state.takeHidden = false;
      return true;
    }
  }
  state.takeHidden = false;
  return false;
}

// The root scan of the slot's drive, then its walk; true when found.
bool WalkDrive(int16_t slot) {
  EnterSlot(slot);
  Assign(state.mask, "????????.???");
  // The root scan seeds the queue with the root's names as it sees them.
  ClearQueue(state.dirQueue);
  state.queueLength = 0;
  state.queueNames = true;
  WalkListing(state.driveTable[slot], nullptr, 0);
  ScanDirectory();
  if (ComponentDone()) return true;
  return SearchTree();
}

// The drive walked first: after a drive prefix the named drive (`Q D:WADS`
// means D's WADS before one on C), and without one a start on A: or B:,
// which the walk from C never visits (the help screen says the current drive
// is searched, then C to the last). A and B have no drive slot of their own;
// the quick look is over, so slot 2 (the root of the current drive) becomes
// theirs for the walk.
int16_t FirstDriveSlot() {
  DriveNumber first = state.namedDrive;
  if (first == 0 && state.startDrive < kFirstDriveSlot) first = state.startDrive;
  if (first >= kFirstDriveSlot && first <= LastSlot()) return first;
  if (first != 1 && first != 2) return -1;
  SetDriveSlot(2, first);
  return 2;
}


constexpr int16_t kWalkSlot = 0;  // the walk's slot: its drive is the entry's, its root ""

// The drive whose letter begins a walk entry ("C:\A" or "C:").
DriveNumber EntryDrive(const Text& entry) { return static_cast<DriveNumber>(entry.bytes[0] - 64); }

// The bytes of an entry past its drive: "A\B" of "C:\A\B", none of "C:".
uint16_t PathStart(uint16_t length) { return length > 2 ? 3 : 2; }

// Appends `length` bytes of `bytes` (a whole entry) to the walk's queue.
void QueuePlace(const uint8_t* bytes, uint16_t length) {
  if (!AppendEntry(state.dirQueue, bytes, length, nullptr, 0, false)) return;
  ++state.queueLength;
  const uint16_t at = PathStart(length);
  PlaceQueued(static_cast<DriveNumber>(bytes[0] - 64), bytes + at,
              static_cast<uint16_t>(length - at));
}

// The start of the walk: where the search stands, named from the drive
// that holds it nearest the tree's top, in walkedSubtree; and how far each
// other drive's root lies from there.
void PlaceTheStart() {
  GetCurrentDirectory(0);
  int16_t drive = state.drive;
  OuterPlace(drive, state.path);
  Clear(state.walkedSubtree);
  AppendByte(state.walkedSubtree, static_cast<uint8_t>(drive + 64));
  AppendByte(state.walkedSubtree, ':');
  if (state.path.length > 0) {
    AppendByte(state.walkedSubtree, '\\');
    Append(state.walkedSubtree, state.path);
  }
  for (int16_t other = 1; other < kSearchSlots; ++other) {
    const bool asked = !state.belowOnly && other <= state.lastDrive;
    state.rootSteps[other] =
        asked ? static_cast<int16_t>(StepsToRoot(drive, state.path, other)) : -1;
  }
}

// Queues the roots of the drives met at `steps` from the start; true when
// one was.
bool QueueRootsAt(int32_t steps) {
  bool any = false;
  for (int16_t drive = 1; drive < kSearchSlots; ++drive) {
    if (state.rootSteps[drive] != steps) continue;
    const uint8_t root[2] = {static_cast<uint8_t>(drive + 64), ':'};
    QueuePlace(root, 2);
    any = true;
  }
  return any;
}

// The least distance of a root still to be met beyond `steps`; -1 none.
int32_t NextRootBeyond(int32_t steps) {
  int32_t least = -1;
  for (int16_t drive = 1; drive < kSearchSlots; ++drive) {
    const int32_t at = state.rootSteps[drive];
    if (at > steps && (least < 0 || at < least)) least = at;
  }
  return least;
}

// The walk's texts for an entry are made as any walk's (SetEntryTexts),
// from the empty root its entries need, since they name their drive.
void SetEntryTexts(const Text& entry, bool extend);

// The ancestor just listed, `ancestor` (an entry), steps up: its parent is a
// match at the next distance, and is queued to be listed without it. A
// drive's root has no parent of its own: what lies above is met as other
// drives' roots.
bool StepUp(const Text& ancestor) {
  uint16_t parent = ancestor.length;
  while (parent > 2 && ancestor.bytes[parent - 1] != '\\') --parent;
  if (parent <= 2) return false;
  --parent;  // without the "\"
  uint16_t name = parent;
  while (name > 2 && ancestor.bytes[name - 1] != '\\') --name;
  if (name > 2) {
    AssignBytes(state.dirPrefix, ancestor.bytes, name);
    AssignBytes(state.entryName, ancestor.bytes + name, static_cast<uint16_t>(parent - name));
    if (ConsiderName()) return true;
  }
  QueuePlace(ancestor.bytes, parent);
  state.ancestorEntry = state.queueLength;
  return false;
}

// A waiting entry goes to the end of the queue, a level farther, one mark
// fewer; without marks it is due, and the platform is told of it. A due
// directory of a generated tree is a match at the distance it is due at:
// true when it was taken.
bool WaitALevel(const Text& waiting) {
  Text& entry = state.heldPath;
  Assign(entry, waiting);
  const uint8_t mark = entry.bytes[--entry.length];
  if (!AppendEntry(state.dirQueue, entry.bytes, entry.length, nullptr, 0, false)) return false;
  ++state.queueLength;
  if (IsWaitMark(entry.bytes[entry.length - 1])) return false;
  const uint16_t at = PathStart(entry.length);
  PlaceQueued(EntryDrive(entry), entry.bytes + at, static_cast<uint16_t>(entry.length - at));
  if (mark != kGeneratedMark) return false;
  uint16_t name = entry.length;
  while (name > 2 && entry.bytes[name - 1] != '\\') --name;
  AssignBytes(state.dirPrefix, entry.bytes, name);
  AssignBytes(state.entryName, entry.bytes + name, static_cast<uint16_t>(entry.length - name));
  return ConsiderName();
}

// From where the search stands, through the tree, nearest by steps first:
// one breadth-first walk in which a directory's neighbours are its
// subdirectories and, for the start and each ancestor, its parent; an
// ancestor is listed without the child the walk came up from. The queue is
// in distance order by its making, each entry queueing only entries one
// step farther; a drive's root that no other drive holds joins it at its own
// distance. An exact name goes first at each distance. Below only
// (belowOnly), the walk is the start's subtree. True when found.
bool WalkOutward() {
  state.deferLonger = true;
  state.entriesNameDrive = true;
  state.takeHidden = NamesAHiddenDirectory();
  state.walkHidden = HidesDottedNames();
  state.skipLength = 0;
  // A spelling is sought for a plain name of three characters or more:
  // one edit from a shorter one is nearly any name.
  state.spellingSought = !state.anywhere && state.pattern.length >= 3 &&
                         FindByte(state.pattern, '?') < 0 && FindByte(state.pattern, '*') < 0 &&
                         FindByte(state.pattern, '[') < 0;
  NearSpelling(nullptr, 0);
  PlaceTheStart();
  EnterSlot(kWalkSlot);
  Clear(state.root);
  ClearQueue(state.dirQueue);
  state.queueLength = 0;
  state.queueNames = true;
  ClearTable(state.laterMatches);
  // The start's own listing begins the walk for the platform: it is not
  // told of it as of the places queued after.
  if (AppendEntry(state.dirQueue, state.walkedSubtree.bytes, state.walkedSubtree.length, nullptr,
                  0, false)) {
    state.queueLength = 1;
  }
  state.ancestorEntry = 1;
  state.levelEnd = 1;
  int32_t steps = 0;  // of the entries being listed from the start
  bool extend = false;
  bool found = false;
  for (int32_t entry = 1;; ++entry) {
    if (entry > state.levelEnd) {
      // The next distance begins: the matches that waited for the end of
      // the last one are taken now, and the roots met there join it.
      if (TakeLaterMatches() || ComponentDone()) {
        found = true;
        break;
      }
      ++steps;
      if (entry > state.queueLength) {
        const int32_t next = NextRootBeyond(steps - 1);
        if (next < 0) break;
        steps = next;
      }
      QueueRootsAt(steps);
      state.levelEnd = state.queueLength;
    }
    if (TakeStopKey()) AbortWalk();
    TakeEntry(state.dirQueue);
    const Text& walked = state.dirQueue.front;
    state.driveTable[kWalkSlot] = EntryDrive(walked);
    if (IsWaitMark(walked.bytes[walked.length - 1])) {
      extend = false;  // the texts are still the last listed entry's
      if (WaitALevel(walked) || ComponentDone()) {
        found = true;
        break;
      }
      continue;
    }
    const bool ancestor = !state.belowOnly && entry == state.ancestorEntry;
    if (ancestor && walked.length < state.walkedSubtree.length) {
      state.skipStart = static_cast<uint16_t>(walked.length + 1);
      uint16_t end = state.skipStart;
      while (end < state.walkedSubtree.length && state.walkedSubtree.bytes[end] != '\\') ++end;
      state.skipLength = static_cast<uint16_t>(end - state.skipStart);
    }
    const uint16_t at = PathStart(walked.length);
    WalkListing(state.driveTable[kWalkSlot], walked.bytes + at,
                static_cast<uint16_t>(walked.length - at));
    SetEntryTexts(walked, extend);
    extend = true;
    state.found = false;
    ScanDirectory();
    state.skipLength = 0;
    if (ComponentDone() || (ancestor && StepUp(walked)) || ComponentDone()) {
      found = true;
      break;
    }
    if (ancestor) extend = false;  // StepUp wrote over the texts
  }
  state.takeHidden = false;
  state.walkHidden = false;
  state.entriesNameDrive = false;
  state.spellingSought = false;
  return found || TakeLaterMatches() || ComponentDone();
}

bool DeepSearch() {
  const int16_t first = FirstDriveSlot();
  if (first >= 0 && WalkDrive(first)) return true;
  for (int16_t slot = kFirstDriveSlot; slot <= LastSlot(); ++slot) {
    if (slot != first && WalkDrive(slot)) return true;
  }
  return false;
}

// Makes dirPrefix `root` + E + "\" and mask E + "\????????.???" for the
// entry E just taken. With `extend`, the texts hold those of the entry taken
// before, whose first frontKept bytes E shares: only what follows them is
// written again, and the find's path may keep as much.
void SetEntryTexts(const Text& entry, bool extend) {
  const uint16_t kept = extend ? state.dirQueue.frontKept : 0;
  const uint32_t rootAndKept = static_cast<uint32_t>(state.root.length) + kept;
  const uint16_t prefixKept =
      static_cast<uint16_t>(rootAndKept < kTextCapacity ? rootAndKept : kTextCapacity);
  if (!extend) Assign(state.dirPrefix, state.root);
  state.dirPrefix.length = prefixKept;
  AppendBytes(state.dirPrefix, entry.bytes + kept, entry.length - kept);
  AppendByte(state.dirPrefix, '\\');
  state.mask.length = kept;
  AppendBytes(state.mask, entry.bytes + kept, entry.length - kept);
  Append(state.mask, "\\????????.???");
  // The last find's path is `root` and the last mask: as far as the
  // prefix, it is this one's.
  state.specKept = extend ? prefixKept : 0;
}

bool SearchTree() {
  bool extend = false;  // the texts hold those of the last entry taken
  for (int32_t entry = 1; entry <= state.queueLength; ++entry) {
    if (TakeStopKey()) AbortWalk();
    // The entry stays the queue's front while its directory is scanned: the
    // scan queues its subdirectories below it.
    TakeEntry(state.dirQueue);
    const Text& walked = state.dirQueue.front;
    WalkListing(state.driveTable[state.driveIndex], walked.bytes, walked.length);
    SetEntryTexts(walked, extend);
    extend = true;
    state.found = false;
    ScanDirectory();
    if (ComponentDone()) return true;
  }
  return false;
}

}  // namespace
