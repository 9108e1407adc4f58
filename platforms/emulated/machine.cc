// The emulated DOS machine: the drive table, path resolution, the directory
// calls (DosDirCall) and the drive probe (ProbeLastDrive).
//
// Each seam call is written as DOS runs it, request by request (get current
// disk 19h, select disk 0Eh, change directory 3Bh, get current directory
// 47h), so that the core meets the same answers here as on DOS: carry and an
// error code, and device failures turned into codes by a trap that answers
// Fail.
#include "machine.h"

#include <string.h>

#include "core/seam/low_level.h"
#include "machine_internal.h"

namespace machine {
namespace {

using detail::Answer;
using detail::Failed;
using detail::kSucceeded;

constexpr int kLastDriveNumber = 26;

struct State {
  int currentDrive = 3;  // 1 = A
  storage::Components dirs[kLastDriveNumber + 1];
  size_t pathLimit = kDosPathLimit;
  CriticalHandler vector = nullptr;
  CriticalHandler savedHandler = nullptr;  // the vector in force when the call began
  uint16_t criticalCode = 0;               // set by the trap during a request
  bool letterWithoutDisk[kLastDriveNumber + 1] = {};
};

State machineState;

// Runs inside a request, as interrupt 24h does; answers Fail, so the request
// comes back failed and nothing is ever asked of the user.
void CriticalErrorTrap(uint8_t code) { machineState.criticalCode = code; }

bool Exists(int drive) {
  return drive >= 1 && drive <= kLastDriveNumber && storage::HasDrive(drive);
}

// 19h: AL = the current drive, 0 = A.
uint8_t GetCurrentDisk() { return static_cast<uint8_t>(machineState.currentDrive - 1); }

// 0Eh: DL = the drive, 0 = A. A drive that does not exist changes nothing and
// reports nothing; selecting a drive reads no medium.
Answer SelectDisk(uint8_t dl) {
  const int drive = dl + 1;
  if (Exists(drive) || (drive <= kLastDriveNumber && machineState.letterWithoutDisk[drive])) {
    machineState.currentDrive = drive;
  }
  return kSucceeded;
}

// 47h: DL = the drive, 0 = current. Writes the directory and its NUL over the
// start of `buffer`, in place. DirService hands over 66 bytes, which DOS's
// limit always fits; a host directory longer than that lengthens the text
// rather than being cut, and nothing is ever written past its capacity.
Answer GetCurrentDirectory(uint8_t dl, Text& buffer) {
  const int drive = dl == 0 ? machineState.currentDrive : dl;
  if (!Exists(drive)) return Failed(detail::kInvalidDrive);
  const std::string text = detail::Join(machineState.dirs[drive]);
  if (text.size() + 1 > kTextCapacity) return Failed(detail::kInvalidDrive);
  if (detail::Overrun(text.size() > machineState.pathLimit,
                      "get current directory: longer than the path limit")) {
    return Failed(detail::kInvalidDrive);
  }
  CopyBytes(buffer.bytes, reinterpret_cast<const uint8_t*>(text.data()),
            static_cast<uint32_t>(text.size()));
  buffer.bytes[text.size()] = 0;
  if (buffer.length < text.size() + 1) buffer.length = static_cast<uint16_t>(text.size() + 1);
  return kSucceeded;
}

// A change that resolved without reading the disk ("\", "..", ".") still
// reads it on DOS, so a drive without a medium fails there too. A lookup of
// the directory itself stands for that read; at a root, where there is no
// entry to look up, only a device failure of the lookup counts.
int16_t TouchMedium(int drive, const storage::Components& dir) {
  std::string presented;
  bool isDirectory = false;
  if (dir.empty()) {
    const int16_t code = storage::Lookup(drive, dir, ".", presented, isDirectory);
    return dos::IsCriticalResult(code) ? code : 0;
  }
  const storage::Components parent(dir.begin(), dir.end() - 1);
  const int16_t code = storage::Lookup(drive, parent, dir.back(), presented, isDirectory);
  if (code != 0) return code;
  return isDirectory ? 0 : dos::ErrorResult(detail::kPathNotFound);
}

// 3Bh: sets the current directory of the drive that the path names, never
// which drive is current.
Answer ChangeDirectoryRequest(std::string_view path) {
  int drive = 0;
  storage::Components dir;
  bool touched = false;
  int16_t code = detail::Resolve(path, false, drive, dir, touched);
  if (code == 0 && !touched) code = TouchMedium(drive, dir);
  if (code != 0) return detail::AnswerFor(code);
  storage::Entered(drive, dir);
  machineState.dirs[drive] = std::move(dir);
  return kSucceeded;
}

bool RequestFailed(Answer answer) { return answer.carry || machineState.criticalCode != 0; }

uint8_t UpperAscii(char c) {
  const auto byte = static_cast<uint8_t>(c);
  return byte >= 'a' && byte <= 'z' ? static_cast<uint8_t>(byte - 32) : byte;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

namespace detail {

Answer AnswerFor(int16_t storageResult) {
  if (storageResult == 0) return kSucceeded;
  if (dos::IsCriticalResult(storageResult)) {
    if (machineState.vector != nullptr) machineState.vector(static_cast<uint8_t>(storageResult));
    return Failed(kFailOnCriticalError);
  }
  return Failed(static_cast<uint8_t>(storageResult - 256));
}

void BeginCall() {
  machineState.savedHandler = machineState.vector;
  machineState.vector = CriticalErrorTrap;
}

void EndCall() { machineState.vector = machineState.savedHandler; }

void ClearCriticalCode() { machineState.criticalCode = 0; }

int16_t ResultOf(Answer answer) {
  if (machineState.criticalCode != 0) return static_cast<int16_t>(machineState.criticalCode);
  if (answer.carry) return dos::ErrorResult(answer.error);
  return 0;
}

int16_t Resolve(std::string_view path, bool emptyIsCurrent, int& drive, storage::Components& dir,
                bool& touchedMedium) {
  constexpr int16_t kNotFound = dos::ErrorResult(kPathNotFound);
  touchedMedium = false;
  drive = machineState.currentDrive;
  if (path.size() >= 2 && path[1] == ':') {
    const uint8_t letter = UpperAscii(path[0]);
    drive = letter >= 'A' && letter <= 'Z' ? letter - 'A' + 1 : 0;
    if (!Exists(drive)) return kNotFound;
    path.remove_prefix(2);
  }
  if (path.empty() && !emptyIsCurrent) return kNotFound;
  if (!path.empty() && IsSeparator(path[0])) {
    dir.clear();
  } else {
    dir = machineState.dirs[drive];
  }
  size_t at = 0;
  while (at < path.size()) {
    if (IsSeparator(path[at])) {
      ++at;  // a run of separators counts as one
      continue;
    }
    size_t end = at;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view name = path.substr(at, end - at);
    at = end;
    if (name == ".") continue;
    if (name == "..") {
      if (dir.empty()) return kNotFound;
      dir.pop_back();
      continue;
    }
    std::string presented;
    bool isDirectory = false;
    touchedMedium = true;
    const int16_t found = storage::Lookup(drive, dir, name, presented, isDirectory);
    if (found != 0) return found;
    if (!isDirectory) return kNotFound;
    dir.push_back(std::move(presented));
  }
  if (Join(dir).size() > machineState.pathLimit) return kNotFound;
  return 0;
}

// Measured on a 50,000-directory walk: resolving each request name by name,
// a lookup for every component, was a third of the program's instructions.
bool ResolveWalkRequest(std::string_view where, int& drive, storage::Components& dir,
                        bool& vouched) {
  vouched = false;
  if (where.size() < 3 || where[1] != ':' || where[2] != '\\') return false;
  const uint8_t letter = UpperAscii(where[0]);
  if (letter < 'A' || letter > 'Z' || !Exists(letter - 'A' + 1)) return false;
  std::string_view path = where.substr(3);
  if (!path.empty()) {
    if (path.back() != '\\') return false;
    path.remove_suffix(1);
  }
  if (path.size() > machineState.pathLimit) return false;
  // The storage vouches only for a path of presented names as it knows
  // them, which never holds ".", "..", "/" or an empty name: a path written
  // any other way is refused there and takes the long way.
  drive = letter - 'A' + 1;
  if (!storage::ExpectWalkListing(drive, path)) return false;
  // Below the root the storage lists what it vouched for by itself: the
  // path is not split into components at all (splitting it was 620
  // instructions a directory of the 50,000-directory walk, even keeping
  // what the request before had split).
  if (path.empty()) {
    dir.clear();
  } else {
    vouched = true;
  }
  return true;
}

std::string_view UpToNul(const Text& text) {
  const void* nul = memchr(text.bytes, 0, text.length);
  const size_t length = nul == nullptr
                            ? text.length
                            : static_cast<size_t>(static_cast<const uint8_t*>(nul) - text.bytes);
  return std::string_view(reinterpret_cast<const char*>(text.bytes), length);
}

namespace {
OverrunHandler overrunHandler = nullptr;
}  // namespace

bool Overrun(bool overruns, const char* what) {
  if (overrunHandler == nullptr || !overruns) return false;
  overrunHandler(what);
  return true;
}

bool HoldsNul(const Text& text) { return memchr(text.bytes, 0, text.length) != nullptr; }

std::string Join(const storage::Components& dir) {
  std::string joined;
  for (const std::string& name : dir) {
    if (!joined.empty()) joined += '\\';
    joined += name;
  }
  return joined;
}

}  // namespace detail

void SetOverrunHandler(OverrunHandler handler) { detail::overrunHandler = handler; }

void Reset() {
  for (storage::Components& dir : machineState.dirs) dir.clear();
  machineState.currentDrive = 3;
  if (!Exists(3)) {
    for (int drive = 1; drive <= kLastDriveNumber; ++drive) {
      if (Exists(drive)) {
        machineState.currentDrive = drive;
        break;
      }
    }
  }
  machineState.pathLimit = kDosPathLimit;
  machineState.vector = nullptr;
  machineState.savedHandler = nullptr;
  machineState.criticalCode = 0;
  for (bool& without : machineState.letterWithoutDisk) without = false;
  detail::ResetEnumeration();
  SetNameFieldBytes(13);
}

void AddLetterWithoutDisk(int drive) {
  if (drive >= 1 && drive <= kLastDriveNumber && !Exists(drive)) {
    machineState.letterWithoutDisk[drive] = true;
  }
}

void SetPathLimit(size_t characters) {
  // get-current writes the directory and its NUL into a Text.
  machineState.pathLimit = characters < kTextCapacity ? characters : kTextCapacity - 1;
}

int CurrentDrive() { return machineState.currentDrive; }

void SelectDrive(int drive) {
  if (Exists(drive)) machineState.currentDrive = drive;
}

int16_t ChangeDirectory(std::string_view path) {
  detail::ClearCriticalCode();
  detail::BeginCall();
  const Answer answer = ChangeDirectoryRequest(path);
  const int16_t result = detail::ResultOf(answer);
  detail::EndCall();
  return result;
}

const storage::Components& CurrentComponents(int drive) {
  static const storage::Components kNone;
  return drive >= 1 && drive <= kLastDriveNumber ? machineState.dirs[drive] : kNone;
}

std::string CurrentDirectoryText(int drive) { return detail::Join(CurrentComponents(drive)); }

CriticalHandler CriticalVector() { return machineState.vector; }

void SetCriticalVector(CriticalHandler handler) { machineState.vector = handler; }

}  // namespace machine

void DosDirCall(int16_t& op, int16_t& drive, Text& path, int16_t& result) {
  using namespace machine;
  detail::BeginCall();
  Answer answer = kSucceeded;
  switch (op) {
    case 1:
      detail::ClearCriticalCode();
      answer = GetCurrentDirectory(static_cast<uint8_t>(drive), path);
      break;
    case 2:
      detail::ClearCriticalCode();
      if (drive != 0) answer = SelectDisk(static_cast<uint8_t>(drive - 1));
      // A selection that failed leaves the directory alone.
      if (!RequestFailed(answer)) {
        detail::ClearCriticalCode();
        answer =
            detail::Overrun(!detail::HoldsNul(path), "change directory: a path without its NUL")
                ? Failed(detail::kPathNotFound)
                : ChangeDirectoryRequest(detail::UpToNul(path));
      }
      break;
    default:
      // Make and remove directory serve no caller; the storage cannot do them.
      detail::ClearCriticalCode();
      answer = Failed(detail::kInvalidFunction);
      break;
  }
  result = detail::ResultOf(answer);
  drive = static_cast<int16_t>(GetCurrentDisk() + 1);
  detail::EndCall();
}

int16_t ProbeLastDrive() {
  using namespace machine;
  // The machine has room for every letter (LASTDRIVE=Z), and each one from C
  // is tried, so a drive beyond a gap in the lettering is found. Only a
  // selection that took effect counts; no medium is read.
  const uint8_t start = GetCurrentDisk();
  uint8_t last = start;
  for (uint8_t candidate = 2; candidate < kLastDriveNumber; ++candidate) {
    SelectDisk(candidate);
    if (GetCurrentDisk() == candidate && candidate > last) last = candidate;
  }
  SelectDisk(start);
  return static_cast<int16_t>(65 + last);
}
