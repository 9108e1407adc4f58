// The in-memory storage: a tree per drive, in insertion order.
#include "memory_storage.h"

#include <array>
#include <optional>

#include "core/seam/dos_codes.h"
#include "core/seam/low_level.h"
#include "storage.h"

namespace memory_storage {
namespace {

// Files and directories share this type, told apart only by the kDirectory bit. Children are held
// by value, so adding an entry can move its siblings, and a Node pointer must not be kept across
// an addition beside it.
struct Node {
  std::string name;
  uint8_t attribute = dos::kDirectory;
  std::vector<Node> children;  // stored order
  bool failing = false;
  size_t failAfter = 0;
  int16_t failCode = 0;
};

struct Drive {
  Node root;
  uint8_t notReadyCode = 0;  // 0: ready
};

// Indexed by drive number, so slot 0 stays empty: DriveNumber gives 0 for a character that is no
// letter, and callers stop there.
std::array<std::optional<Drive>, 27> drives;  // 1 = A
std::vector<std::string> listed;
std::vector<std::string> queued;

int DriveNumber(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  return letter >= 'A' && letter <= 'Z' ? letter - 'A' + 1 : 0;
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

Node* Child(Node& node, std::string_view name) {
  for (Node& child : node.children) {
    if (SameName(child.name, name)) return &child;
  }
  return nullptr;
}

// An empty `dir` gives the root; a missing drive, a missing name or a file along the path gives
// null. It does not look at notReadyCode, so Lookup and List test that first.
Node* Walk(int drive, const storage::Components& dir) {
  if (drive < 1 || drive > 26 || !drives[drive]) return nullptr;
  Node* node = &drives[drive]->root;
  for (const std::string& name : dir) {
    node = Child(*node, name);
    if (node == nullptr || (node->attribute & dos::kDirectory) == 0) return nullptr;
  }
  return node;
}

// "C:\DOS\BIN" into drive 3 and {DOS, BIN}; "C:\" and "C:" are the root.
bool Parse(std::string_view path, int& drive, storage::Components& dir) {
  if (path.size() < 2 || path[1] != ':') return false;
  drive = DriveNumber(path[0]);
  if (drive == 0) return false;
  dir.clear();
  size_t at = 2;
  while (at < path.size()) {
    // Skipping each separator by itself means doubled and trailing ones add no empty component:
    // "C:\DOS\\BIN\" still gives {DOS, BIN}.
    if (path[at] == '\\') {
      ++at;
      continue;
    }
    const size_t end = path.find('\\', at);
    const size_t stop = end == std::string_view::npos ? path.size() : end;
    dir.emplace_back(path.substr(at, stop - at));
    at = stop;
  }
  return true;
}

std::string DosPath(int drive, const storage::Components& dir) {
  std::string path = storage::DriveRoot(drive);
  for (size_t i = 0; i < dir.size(); ++i) {
    if (i > 0) path += '\\';
    path += dir[i];
  }
  return path;
}

// A false return leaves the tree as it was: only an existing file can block the path, and that is
// met before the first missing component is created.
bool Add(std::string_view path, uint8_t attribute) {
  int drive = 0;
  storage::Components dir;
  if (!Parse(path, drive, dir) || dir.empty()) return false;
  if (!drives[drive]) drives[drive].emplace();
  Node* node = &drives[drive]->root;
  for (size_t i = 0; i < dir.size(); ++i) {
    const bool last = i + 1 == dir.size();
    Node* child = Child(*node, dir[i]);
    if (child == nullptr) {
      Node added;
      // DOS keeps its names in upper case, whatever was typed to make them.
      for (char c : dir[i]) added.name += UpperAscii(c);
      added.attribute = last ? attribute : dos::kDirectory;
      node->children.push_back(std::move(added));
      // Taken after the push_back, which may have moved the siblings; `node` itself lives in
      // another vector and stays valid.
      child = &node->children.back();
    }
    // The last component is not tested, so an entry already there counts as success whether it is
    // a file or a directory.
    if (!last && (child->attribute & dos::kDirectory) == 0) return false;
    node = child;
  }
  return true;
}

}  // namespace

void Reset() {
  for (auto& drive : drives) drive.reset();
  listed.clear();
  queued.clear();
}

void AddDrive(char letter) {
  const int drive = DriveNumber(letter);
  if (drive != 0 && !drives[drive]) drives[drive].emplace();
}

void SetNotReady(char letter, uint8_t code) {
  // Makes sure the optional holds a drive before it is dereferenced below.
  AddDrive(letter);
  const int drive = DriveNumber(letter);
  if (drive != 0) drives[drive]->notReadyCode = code;
}

bool AddDirectory(std::string_view path, uint8_t attribute) {
  return Add(path, static_cast<uint8_t>(attribute | dos::kDirectory));
}

bool AddFile(std::string_view path, uint8_t attribute) {
  return Add(path, static_cast<uint8_t>(attribute & ~dos::kDirectory));
}

// The failure stays with the directory for every later listing until Reset drops the tree; a
// second call replaces the count and the code.
bool FailListing(std::string_view directory, size_t after, int16_t code) {
  int drive = 0;
  storage::Components dir;
  if (!Parse(directory, drive, dir)) return false;
  Node* node = Walk(drive, dir);
  if (node == nullptr) return false;
  node->failing = true;
  node->failAfter = after;
  node->failCode = code;
  return true;
}

const std::vector<std::string>& Listed() { return listed; }

void ClearListed() { listed.clear(); }

const std::vector<std::string>& Queued() { return queued; }

}  // namespace memory_storage

namespace storage {

using memory_storage::drives;

bool HasDrive(int drive) { return drive >= 1 && drive <= 26 && drives[drive].has_value(); }

// `presented` receives the stored spelling, so "dos" comes back as "DOS". A file is found as well,
// with `isDirectory` false; on failure both outputs keep their values.
int16_t Lookup(int drive, const Components& dir, std::string_view typed, std::string& presented,
               bool& isDirectory) {
  constexpr int16_t kNotFound = dos::ErrorResult(dos::kPathNotFound);
  if (!HasDrive(drive)) return kNotFound;
  // Tested before the path, so even a missing name on such a drive reports the bare critical-error
  // code rather than 256 + path not found.
  if (drives[drive]->notReadyCode != 0) return drives[drive]->notReadyCode;
  memory_storage::Node* node = memory_storage::Walk(drive, dir);
  if (node == nullptr) return kNotFound;
  const memory_storage::Node* entry = memory_storage::Child(*node, typed);
  if (entry == nullptr) return kNotFound;
  presented = entry->name;
  isDirectory = (entry->attribute & dos::kDirectory) != 0;
  return 0;
}

int16_t List(int drive, const Components& dir, std::vector<Entry>& entries) {
  constexpr int16_t kNotFound = dos::ErrorResult(dos::kPathNotFound);
  entries.clear();
  if (!HasDrive(drive)) return kNotFound;
  // Logged before the checks below so that failed listings appear too; a drive that does not exist
  // is not logged.
  memory_storage::listed.push_back(memory_storage::DosPath(drive, dir));
  if (drives[drive]->notReadyCode != 0) return drives[drive]->notReadyCode;
  const memory_storage::Node* node = memory_storage::Walk(drive, dir);
  if (node == nullptr) return kNotFound;
  for (const memory_storage::Node& child : node->children) {
    // With failAfter 2 and three children, two entries are delivered and the third pass returns
    // the code; the entries already pushed stay for the caller.
    if (node->failing && entries.size() >= node->failAfter) return node->failCode;
    entries.push_back(Entry{child.name, child.attribute});
  }
  // Reached while failing when failAfter is at least the number of children, as in an empty
  // directory: everything is delivered, then the failure.
  return node->failing ? node->failCode : 0;
}

// Every request resolves name by name here, so that the tests see each lookup.
bool ExpectWalkListing(int, std::string_view) { return false; }

// Nothing is ever vouched for here.
int16_t ListVouched(int, std::vector<Entry>& entries) {
  entries.clear();
  return dos::ErrorResult(dos::kPathNotFound);
}

void WalkQueued(int drive, std::string_view parent, std::string_view name) {
  std::string path = storage::DriveRoot(drive);
  path.append(parent);
  // An empty parent is the root, whose text already ends in a separator: "DOS" and "BIN" give
  // "C:\DOS\BIN", "" and "DOS" give "C:\DOS".
  if (!parent.empty()) path.push_back('\\');
  path.append(name);
  memory_storage::queued.push_back(std::move(path));
}

void WalkQueuedPlace(int drive, std::string_view path) {
  std::string whole = storage::DriveRoot(drive);
  whole.append(path);
  memory_storage::queued.push_back(std::move(whole));
}

// What waits is recorded when it is queued.
void WalkWaits(int, std::string_view, std::string_view) {}

void Entered(int, const Components&) {}

// Each drive is a tree of its own: the walk meets every other drive's root
// past the top that holds them all, a step above each root.
void OuterPlace(int&, Components&) {}

// One step per component up to the drive's root, one to the top above it and one down to the other
// root: from {DOS, BIN} that is 2 + 2 = 4. The same drive or a missing one gives -1.
int StepsToRoot(int drive, const Components& dir, int to) {
  if (to == drive || !HasDrive(to)) return -1;
  return static_cast<int>(dir.size()) + 2;
}

}  // namespace storage

// The seam's character is a byte here, as on DOS: the names this storage
// holds are DOS names. It sits with the names, below the machine, whose
// masks ask it.
uint16_t CharacterLength(const uint8_t*, uint16_t) { return 1; }
