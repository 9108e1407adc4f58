// Refusing, as DOS does, the paths that a lenient DOS would accept.
//
// Climbing above the root depends on where a relative path starts: ".." from
// C:\WORK is the root, ".." from C:\ is nothing. The current directory of the
// path's drive is asked for only when the path climbs higher than it names,
// and a name that ".." follows is looked for only in a path that has one,
// which the walk's own requests (names that DOS listed) never do.
#include "platforms/dos/refused_paths.h"

#include "core/seam/dos_codes.h"
#include "platforms/dos/far_memory.h"
#include "platforms/dos/interrupts.h"
#include "platforms/dos/platform_limits.h"

namespace dos {
namespace {

uint8_t currentDirectory[64];  // 47h's answer: at most 63 bytes and a NUL
constexpr uint16_t kProbePathCapacity = kTextCapacity + 1;  // a text and its NUL
// Directories, hidden and system ones included.
constexpr uint16_t kAnyDirectory = kDirectory | kHidden | kSystem;
constexpr uint16_t kAttributeOffset = 21;  // in a transfer area

bool IsSeparator(uint8_t c) { return c == '\\' || c == '/'; }

// What one component of a path is, as the ".." rules read it.
enum class Step : uint8_t { kName, kHere, kUp };

// Finds the next component of the first `length` bytes of `path` from `at`
// (separators passed over): false when none is left; else `at` is where it
// begins, `end` where it ends, and the result says whether it is ".", ".."
// or a name. Out of line: inlined into both of its callers, it made Q.COM
// 288 bytes larger; called, 32 bytes smaller than the two loops it replaces.
__attribute__((noinline)) bool NextComponent(const uint8_t* path, uint16_t length, uint16_t& at, uint16_t& end, Step& step) {
  while (at < length && IsSeparator(path[at])) ++at;
  if (at >= length) return false;
  end = at;
  while (end < length && !IsSeparator(path[end])) ++end;
  const uint16_t size = static_cast<uint16_t>(end - at);
  step = size == 2 && path[at] == '.' && path[at + 1] == '.' ? Step::kUp
         : size == 1 && path[at] == '.'                     ? Step::kHere
                                                            : Step::kName;
  return true;
}

// Every find first of a walk passes through here, so the scans are string
// instructions, bounded by the text's own length.
uint16_t LengthOf(const uint8_t* path, uint16_t length) {
  const void* nul = NearFind(path, 0, length);
  return nul == nullptr ? length : static_cast<uint16_t>(static_cast<const uint8_t*>(nul) - path);
}

// True when the `length` bytes at `path` hold ".." anywhere.
bool HoldsTwoDots(const uint8_t* path, uint16_t length) {
  const uint8_t* end = path + length;
  for (const uint8_t* at = path; at + 1 < end; ++at) {
    at = static_cast<const uint8_t*>(NearFind(at, '.', static_cast<uint32_t>(end - at - 1)));
    if (at == nullptr) return false;
    if (at[1] == '.') return true;
  }
  return false;
}

// How many levels below its root the current directory of `drive` (0 = the
// current drive, 1 = A) lies; -1 when DOS cannot say, and then DOS answers
// the request itself.
int16_t CurrentDepth(uint8_t drive) {
  uint16_t error;
  if (GetCurrentDirectory(drive, currentDirectory, error)) return -1;
  if (currentDirectory[0] == 0) return 0;
  int16_t depth = 1;
  for (uint16_t i = 0; i < sizeof currentDirectory && currentDirectory[i] != 0; ++i) {
    if (currentDirectory[i] == '\\') ++depth;
  }
  return depth;
}

// The first `length` bytes of `path` as a directory path: true when a ".."
// in it goes above the root of the drive it names.
bool ClimbsAboveRoot(const uint8_t* path, uint16_t length) {
  if (!HoldsTwoDots(path, length)) return false;
  uint8_t drive = 0;
  uint16_t at = 0;
  if (length >= 2 && path[1] == ':') {
    drive = static_cast<uint8_t>((path[0] & 0xDF) - 'A' + 1);
    at = 2;
  }
  const bool fromRoot = at < length && IsSeparator(path[at]);
  // The level reached, counted from where the path starts, and the lowest.
  int16_t level = 0;
  int16_t lowest = 0;
  uint16_t end;
  Step step;
  for (; NextComponent(path, length, at, end, step); at = end) {
    if (step == Step::kUp) {
      if (--level < lowest) lowest = level;
    } else if (step == Step::kName) {
      ++level;
    }
  }
  if (lowest == 0) return false;
  const int16_t start = fromRoot ? 0 : CurrentDepth(drive);
  return start >= 0 && start + lowest < 0;
}

// True when DOS would read a component of the first `length` bytes of
// `path` as another name than the one typed, or as it pleases: one that
// holds a blank, which DOS cuts to the name before the blank
// ("GAMEDATA DOOM" is GAMEDATA, and the direct attempt of a tail of two
// names would end in the first) and DOSBox reads without it ("BA B" is
// BAB), or a name that ends in a dot, which DOS reads without it (and
// DOSBox keeps "F." as its current directory's name).
bool ReadOtherwiseByDos(const uint8_t* path, uint16_t length) {
  if (NearFind(path, ' ', length) != nullptr) return true;
  uint16_t count = 0;      // characters in the half of the name being read
  bool extension = false;  // past the name's first dot
  bool named = false;      // a name before the dot
  for (uint16_t at = 0; at <= length; ++at) {
    const uint8_t c = at < length ? path[at] : '\\';
    if (IsSeparator(c) || c == ':') {
      if (named && count == 0) return true;
      count = 0;
      extension = named = false;
    } else if (c == '.' && !extension) {
      named = count > 0;
      count = 0;
      extension = true;
    } else {
      ++count;
    }
  }
  return false;
}

uint8_t probeArea[43];                 // the probe's own transfer area
uint8_t probePath[kProbePathCapacity];  // a path up to a name that ".." follows, and its NUL

// True when the first `length` bytes of `path` name a directory (hidden
// and system ones too), asked with a find first in a transfer area of its
// own; `findArea` is made the transfer area again, so that a find in
// progress goes on there.
bool IsDirectory(const uint8_t* path, uint16_t length, void* findArea) {
  if (length >= kProbePathCapacity) return false;
  NearCopy(probePath, path, length);
  probePath[length] = 0;
  SetTransferArea(probeArea);
  uint16_t error;
  const bool failed = FindFirst(probePath, kAnyDirectory, error);
  SetTransferArea(findArea);
  return !failed && (probeArea[kAttributeOffset] & kDirectory) != 0;
}

// True when a name that ".." follows in the first `length` bytes of `path`
// is no directory: DOS refuses "C:\\BET\\.." when there is no BET, but
// DOSBox takes it for C:\\ without looking.
bool ClimbsOutOfNothing(const uint8_t* path, uint16_t length, void* findArea) {
  if (!HoldsTwoDots(path, length)) return false;
  uint16_t at = length >= 2 && path[1] == ':' ? 2 : 0;
  uint16_t nameEnd = 0;  // where the last name not yet climbed out of ends; 0: none
  uint16_t end;
  Step step;
  for (; NextComponent(path, length, at, end, step); at = end) {
    if (step == Step::kUp) {
      if (nameEnd != 0 && !IsDirectory(path, nameEnd, findArea)) return true;
      nameEnd = 0;
    } else if (step == Step::kName) {
      nameEnd = end;
    }
  }
  return false;
}

}  // namespace

bool RefusedChange(const uint8_t* path, uint16_t bound, void* findArea) {
  const uint16_t length = LengthOf(path, bound);
  if (NearFind(path, '*', length) != nullptr || NearFind(path, '?', length) != nullptr) return true;
  return ReadOtherwiseByDos(path, length) || ClimbsAboveRoot(path, length) ||
         ClimbsOutOfNothing(path, length, findArea);
}

bool RefusedFind(const uint8_t* spec, uint16_t bound, void* findArea) {
  // The find path's NUL is its last byte (FindEntry appends it), so the
  // text's length bounds the scan for dots without a scan for the NUL.
  if (!HoldsTwoDots(spec, bound)) return false;
  const uint16_t length = LengthOf(spec, bound);
  uint16_t directory = length >= 2 && spec[1] == ':' ? 2 : 0;
  for (uint16_t i = 0; i < length; ++i) {
    if (IsSeparator(spec[i])) directory = i;
  }
  return ClimbsAboveRoot(spec, directory) || ClimbsOutOfNothing(spec, directory, findArea);
}

}  // namespace dos
