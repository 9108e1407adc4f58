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

constexpr int16_t kEsc = 27;
constexpr int16_t kCtrlC = 3;           // Ctrl-Break reads as Ctrl-C too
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
//
// Searching nearest first the mask only spares the listing names that
// cannot fit, and never hides one that does: a "*" may stand for a dot and
// a long name's halves are split at its last dot, so the mask holds only
// what the pattern begins with up to its first "*", bracket class or dot,
// and nothing when the pattern may stand anywhere.
void SetQuickLookMask() {
  const Text& pattern = state.pattern;
  if (NearestFirst()) {
    uint16_t begins = 0;
    while (!state.anywhere && begins < pattern.length && pattern.bytes[begins] != '*' &&
           pattern.bytes[begins] != '.' && pattern.bytes[begins] != '[') {
      ++begins;
    }
    Clear(state.mask);
    AppendHalf(state.mask, pattern.bytes, begins, 8);
    Append(state.mask, ".???");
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

void SearchComponent() {
  state.deferLonger = false;
  SetQuickLookMask();
  FillSlots();
  if (QuickLook()) return;
  if (NearestFirst()) {
    WalkOutward();
  } else {
    DeepSearch();
  }
}

namespace {

// A name that itself begins with "." names what the host hides by its dot
// (~/.config); the places nearby may show it, the walk never enters it.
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


// A directory's depth below its drive's root: "" 0, "DOS" 1, "DOS\BIN" 2.
int32_t Depth(const Text& entry) {
  if (entry.length == 0) return 0;
  int32_t depth = 1;
  for (uint16_t i = 0; i < entry.length; ++i) {
    if (entry.bytes[i] == '\\') ++depth;
  }
  return depth;
}

// The slot of the current drive for a walk, and its current directory in
// walkedSubtree. A and B have no drive slot of their own; the quick look is
// over, so slot 2 (the root of the current drive) becomes theirs.
int16_t CurrentDriveSlot() {
  GetCurrentDirectory(0);
  Assign(state.walkedSubtree, state.path);
  const DriveNumber drive = state.drive;
  if (drive >= kFirstDriveSlot && drive <= LastSlot()) return drive;
  SetDriveSlot(2, drive);
  return 2;
}

// Walks the subtree whose top is the first `top` bytes of walkedSubtree
// ("" for the drive's root): the top listed, then breadth-first below it,
// leaving out the child that skipStart and skipLength name. True when found.
bool WalkSubtree(int16_t slot, uint16_t top) {
  EnterSlot(slot);
  ClearQueue(state.dirQueue);
  state.queueLength = 0;
  state.queueNames = true;
  ClearTable(state.laterMatches);
  // The scan queues the top's subdirectories below the queue's front.
  AssignBytes(state.dirQueue.front, state.walkedSubtree.bytes, top);
  if (top > 0) {
    Append(state.dirPrefix, state.dirQueue.front);
    AppendByte(state.dirPrefix, '\\');
    Assign(state.mask, state.dirQueue.front);
    Append(state.mask, "\\????????.???");
  } else {
    Assign(state.mask, "????????.???");
  }
  state.levelDepth = Depth(state.dirQueue.front);
  WalkListing(state.driveTable[slot], state.dirQueue.front.bytes, state.dirQueue.front.length);
  ScanDirectory();
  state.skipLength = 0;
  if (ComponentDone()) return true;
  return SearchTree();
}

// From where the search stands outward: its own subtree, then each
// ancestor's without the part walked already, nearest first, the drive's
// root last; then the other drives from C, each from its root. Within each
// subtree the walk is breadth-first and an exact name goes first at each
// level, so the nearest fit is the one entered.
bool WalkOutward() {
  state.deferLonger = true;
  state.skipLength = 0;
  const int16_t slot = CurrentDriveSlot();
  const DriveNumber here = state.driveTable[slot];
  uint16_t walked = state.walkedSubtree.length;
  if (WalkSubtree(slot, walked)) return true;
  while (walked > 0) {
    uint16_t top = walked;
    while (top > 0 && state.walkedSubtree.bytes[top - 1] != '\\') --top;
    state.skipStart = top;
    state.skipLength = static_cast<uint16_t>(walked - top);
    top = top > 0 ? static_cast<uint16_t>(top - 1) : 0;  // without the "\"
    if (WalkSubtree(slot, top)) return true;
    walked = top;
  }
  for (int16_t other = kFirstDriveSlot; other <= LastSlot(); ++other) {
    if (state.driveTable[other] == here) continue;
    Clear(state.walkedSubtree);
    if (WalkSubtree(other, 0)) return true;
  }
  return false;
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
    // Ctrl-C and Ctrl-Break stop the walk as Esc does: DOS users press them
    // to stop a program, and left waiting they would hide a later Esc.
    const int16_t key = PeekKey();
    if (key == kEsc || key == kCtrlC) {
      WriteLine("Directory Search Aborted");
      Clear(state.lineText);
      NoteOutcome(Outcome::kAborted, state.lineText);
      EndProgram();
    }
    // The entry stays the queue's front while its directory is scanned: the
    // scan queues its subdirectories below it.
    TakeEntry(state.dirQueue);
    const Text& walked = state.dirQueue.front;
    if (DeferringLonger()) {
      // A deeper level begins: the matches that waited for the end of the
      // last one are taken now, before any of this one is met.
      const int32_t depth = Depth(walked);
      if (depth != state.levelDepth) {
        state.levelDepth = depth;
        if (TakeLaterMatches() || ComponentDone()) return true;
      }
    }
    WalkListing(state.driveTable[state.driveIndex], walked.bytes, walked.length);
    SetEntryTexts(walked, extend);
    extend = true;
    state.found = false;
    ScanDirectory();
    if (ComponentDone()) return true;
  }
  return DeferringLonger() && (TakeLaterMatches() || ComponentDone());
}

}  // namespace
