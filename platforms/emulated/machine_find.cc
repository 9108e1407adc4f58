// DosFindCall: find first and find next, over a listing taken whole at find
// first.
//
// DOS keeps one enumeration in the find area; find first begins it and
// abandons any other, find next continues it. The machine takes the
// listing at find first, so directory requests between two finds (the scan
// changes into a match, reads where it is, and changes back) leave the
// enumeration where it was, as they do on DOS.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "core/seam/low_level.h"
#include "machine_internal.h"
#include "name_mask.h"

namespace machine::detail {
namespace {

using dos::kDirectory;
using dos::kHidden;
using dos::kSystem;
using dos::kVolumeLabel;
constexpr size_t kNameFieldBytes = 13;  // offset 30 of the find area: 8.3 name and NUL

// "." and ".." as positions among the chosen entries.
constexpr uint32_t kDot = UINT32_MAX - 1;
constexpr uint32_t kDotDot = UINT32_MAX;

// The listing and the chosen entries keep their memory from one find first
// to the next: a walk makes one a directory, and their strings are reused.
struct Enumeration {
  std::vector<storage::Entry> listed;  // the directory as the storage gave it
  std::vector<uint32_t> chosen;        // what fits, by position in `listed`, "." and ".." first
  size_t next = 0;
  int16_t end = dos::ErrorResult(kNoMoreFiles);  // what comes after the last entry
};

Enumeration enumeration;
storage::Components requestDir;  // the directory of the find under way, unless vouched for

// The find area's name field. A name is written over its start with its NUL
// and the bytes behind the NUL stay from earlier names, as in DOS's own
// area. A host name longer than 12 characters widens the field.
std::vector<uint8_t> nameField(kNameFieldBytes, 0);
size_t declaredNameField = kNameFieldBytes;  // what the core is taken to hold
size_t nameWritten = 0;     // the length of the name written last, its NUL after it
uint8_t attributeByte = 0;  // offset 21 of the find area

// DOS's selection by the search attribute: hidden, system and directory
// entries only when asked for, the volume label never with them.
bool Selected(uint8_t attribute, uint8_t search) {
  if ((attribute & kVolumeLabel) != 0) return false;
  const uint8_t special = attribute & (kHidden | kSystem | kDirectory);
  return (special & ~search) == 0;
}

void WriteNameField(std::string_view name) {
  nameWritten = name.size();
  if (name.size() + 1 > nameField.size()) nameField.resize(name.size() + 1, 0);
  memcpy(nameField.data(), name.data(), name.size());
  nameField[name.size()] = 0;
}

// Once an entry: the field (13 bytes or more) goes in 8-byte moves, the last
// one overlapping. The compiler's own copy of an unknown length, a string
// instruction with a slow start, was a fifth of the find's time.
void CopyField(uint8_t* to, const uint8_t* from, size_t count) {
  if (count < 8) {
    for (size_t i = 0; i < count; ++i) to[i] = from[i];
    return;
  }
  uint64_t word;
  for (size_t at = 0; at + 8 < count; at += 8) {
    memcpy(&word, from + at, 8);
    memcpy(to + at, &word, 8);
  }
  memcpy(&word, from + count - 8, 8);
  memcpy(to + count - 8, &word, 8);
}

Answer FindNext() {
  if (enumeration.next >= enumeration.chosen.size()) return AnswerFor(enumeration.end);
  const uint32_t position = enumeration.chosen[enumeration.next++];
  if (position == kDot || position == kDotDot) {
    WriteNameField(position == kDot ? "." : "..");
    attributeByte = kDirectory;
  } else {
    const storage::Entry& entry = enumeration.listed[position];
    WriteNameField(entry.name);
    attributeByte = entry.attribute;
  }
  return kSucceeded;
}

Answer FindFirst(std::string_view spec, uint8_t search) {
  enumeration.chosen.clear();
  enumeration.next = 0;
  enumeration.end = dos::ErrorResult(kNoMoreFiles);
  // The last part is the mask; what comes before it names the directory,
  // resolved as change directory resolves a path, "" being the current one.
  std::string_view where;
  std::string_view maskText = spec;
  // find_last_of looked each byte up in the set of two: a memchr call a byte.
  size_t cut = spec.size();
  while (cut > 0 && spec[cut - 1] != '\\' && spec[cut - 1] != '/') --cut;
  --cut;  // npos when there is none
  if (cut != std::string_view::npos) {
    where = spec.substr(0, cut + 1);
    maskText = spec.substr(cut + 1);
  } else if (spec.size() >= 2 && spec[1] == ':') {
    where = spec.substr(0, 2);
    maskText = spec.substr(2);
  }
  const machine::Mask mask(maskText);
  int drive = 0;
  storage::Components& dir = requestDir;
  // A walk's request of a whole directory may skip the lookups of its path.
  bool vouched = false;
  const bool walkRequest = mask.TakesEveryName() && (search & kDirectory) != 0 &&
                           ResolveWalkRequest(where, drive, dir, vouched);
  if (!walkRequest) {
    bool touched = false;
    const int16_t resolved = Resolve(where, true, drive, dir, touched);
    if (resolved != 0) return AnswerFor(resolved);
  }

  const int16_t listing = vouched ? storage::ListVouched(drive, enumeration.listed)
                                  : storage::List(drive, dir, enumeration.listed);
  if (vouched || !dir.empty()) {
    if (mask.Fits(".")) enumeration.chosen.push_back(kDot);
    if (mask.Fits("..")) enumeration.chosen.push_back(kDotDot);
  }
  const std::vector<storage::Entry>& listed = enumeration.listed;
  for (size_t i = 0; i < listed.size(); ++i) {
    if (Selected(listed[i].attribute, search) && mask.Fits(listed[i].name)) {
      enumeration.chosen.push_back(static_cast<uint32_t>(i));
    }
  }
  // A listing that failed half-way delivers what it got, then its failure.
  if (listing != 0) enumeration.end = listing;
  return FindNext();
}

}  // namespace

void ResetEnumeration() {
  enumeration = Enumeration{};
  nameField.assign(kNameFieldBytes, 0);
  nameWritten = 0;
  attributeByte = 0;
}

}  // namespace machine::detail

namespace machine {
void SetNameFieldBytes(size_t bytes) { detail::declaredNameField = bytes; }
}  // namespace machine

void DirectoryQueued(int16_t drive, const uint8_t* parent, uint16_t parentLength,
                     const uint8_t* name, uint16_t nameLength) {
  storage::WalkQueued(drive, std::string_view(reinterpret_cast<const char*>(parent), parentLength),
                      std::string_view(reinterpret_cast<const char*>(name), nameLength));
}

// The machine lists "." and ".." whatever the core wants, as DOS's own
// find does.
void DotEntriesWanted(bool) {}

void DirectoryWaits(int16_t drive, const uint8_t* parent, uint16_t parentLength,
                    const uint8_t* name, uint16_t nameLength) {
  storage::WalkWaits(drive, std::string_view(reinterpret_cast<const char*>(parent), parentLength),
                     std::string_view(reinterpret_cast<const char*>(name), nameLength));
}

void PlaceQueued(int16_t drive, const uint8_t* path, uint16_t length) {
  storage::WalkQueuedPlace(drive, std::string_view(reinterpret_cast<const char*>(path), length));
}

namespace {

// The components of a directory as get-current writes it.
storage::Components Split(const Text& path) {
  storage::Components dir;
  const std::string_view text(reinterpret_cast<const char*>(path.bytes), path.length);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\\', at);
    if (end == std::string_view::npos) end = text.size();
    if (end > at) dir.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return dir;
}

}  // namespace

void OuterPlace(int16_t& drive, Text& path) {
  int outer = drive;
  storage::Components dir = Split(path);
  storage::OuterPlace(outer, dir);
  drive = static_cast<int16_t>(outer);
  const std::string joined = machine::detail::Join(dir);
  AssignBytes(path, reinterpret_cast<const uint8_t*>(joined.data()),
              static_cast<uint16_t>(joined.size() < kTextCapacity ? joined.size() : kTextCapacity));
}

int32_t StepsToRoot(int16_t drive, const Text& path, int16_t to) {
  if (!storage::HasDrive(to)) return -1;
  return storage::StepsToRoot(drive, Split(path), to);
}

void DosFindCall(Text& spec, int16_t& attribute, Text& entryName, int16_t& op, int16_t& result) {
  using namespace machine::detail;
  BeginCall();
  ClearCriticalCode();
  Answer answer = Failed(kInvalidFunction);
  if (op == 1) {
    const std::string_view upToNul = UpToNul(spec);
    answer = Overrun(upToNul.size() == spec.length, "find first: a mask without its NUL")
                 ? Failed(kPathNotFound)
                 : FindFirst(upToNul, static_cast<uint8_t>(attribute));
  }
  if (op == 2) answer = FindNext();
  // The name ends at its first NUL, never past what was written: only a name
  // written that long can be longer than the field the core holds.
  if (!answer.carry && nameWritten + 1 > declaredNameField &&
      Overrun(strnlen(reinterpret_cast<const char*>(nameField.data()), nameField.size()) + 1 >
                  declaredNameField,
              "find: a name longer than the name field")) {
    answer = Failed(kNoMoreFiles);
  }
  result = ResultOf(answer);
  if (result == 0) {
    // The whole name field goes over entryName, NUL and leftovers included;
    // on a failure entryName and attribute keep what the caller gave them.
    const size_t count = nameField.size() < kTextCapacity ? nameField.size() : kTextCapacity;
    CopyField(entryName.bytes, nameField.data(), count);
    if (entryName.length < count) entryName.length = static_cast<uint16_t>(count);
    attribute = attributeByte;
  }
  EndCall();
}
