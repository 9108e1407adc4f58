// DosDirCall and DosFindCall: the directory and find requests of DOS, each
// made with CriticalErrorTrap in force for exactly the length of the call.
//
// A device failure (no medium, a drive not ready) then never brings up DOS's
// "Abort, Retry, Fail?" prompt: the trap answers Fail, DOS ends the request
// with carry set, and the call reports the critical-error code instead.
#include "core/seam/dos_codes.h"
#include "core/seam/low_level.h"
#include "platforms/dos/far_memory.h"
#include "platforms/dos/interrupts.h"
#include "platforms/dos/refused_paths.h"

// The storage of the two calls; one instance each for the whole process. The
// trap (directory_trap.S) writes criticalCode from inside DOS, hence C names and volatile.
extern "C" {
uint32_t savedHandler;           // the interrupt 24h vector in force when the call began (segment high)
volatile uint16_t criticalCode;  // 0, or the code that the trap was handed
uint8_t findArea[43];            // the transfer area of find first and find next
bool dotEntriesWanted = true;    // what the core last told DotEntriesWanted
void CriticalErrorTrap();
// find_next.S: the find next, or what follows a find first that DOS ended
// without carry (the trap in force), to the next subdirectory or the end;
// the result as ResultOf gives it, and the trap removed.
[[gnu::regparm(3)]] int16_t FindNextDirectory(Text& entryName, int16_t& attribute);
[[gnu::regparm(3)]] int16_t FindFirstDirectory(Text& entryName, int16_t& attribute);
}

namespace {

constexpr uint8_t kCriticalErrorVector = 0x24;
constexpr uint16_t kBadFunction = 1;  // DOS's "invalid function" for a code no caller passes

// The vector is swapped in the interrupt table itself, as DOS's own get and
// set vector calls do, one double word each way: a walk swaps it twice for
// every entry, and a DOS call each time was a third of the calls it made.
constexpr uint16_t kVectorTable = 0x0000;
constexpr uint16_t kCriticalErrorEntry = kCriticalErrorVector * 4;

// The trap as a vector, segment in the high word: the same for the whole run.
uint32_t trapVector;

void InstallTrap() {
  if (trapVector == 0) {
    trapVector = static_cast<uint32_t>(dos::CodeSegment()) << 16 |
                 dos::Offset(reinterpret_cast<const void*>(&CriticalErrorTrap));
  }
  savedHandler = dos::ExchangeFarDword(kVectorTable, kCriticalErrorEntry, trapVector);
}

void RemoveTrap() { dos::ExchangeFarDword(kVectorTable, kCriticalErrorEntry, savedHandler); }

// The result rule: a critical-error code wins over whatever DOS reported;
// otherwise a failure is 256 + DOS's error code.
int16_t ResultOf(bool failed, uint16_t error) {
  if (criticalCode != 0) return static_cast<int16_t>(criticalCode);
  if (failed) return dos::ErrorResult(static_cast<uint8_t>(error));
  return 0;
}

}  // namespace

void DosDirCall(int16_t& op, int16_t& drive, Text& path, int16_t& result) {
  InstallTrap();
  bool failed = false;
  uint16_t error = 0;
  criticalCode = 0;
  switch (op) {
    case 1:
      failed = dos::GetCurrentDirectory(static_cast<uint8_t>(drive), path.bytes, error);
      break;
    case 2:
      if (drive != 0) {
        // A drive that does not exist is no failure here: the current drive
        // stays, and the change of directory is tried on it.
        failed = dos::SelectDisk(static_cast<uint8_t>(drive - 1), error);
        if (failed || criticalCode != 0) break;
      }
      criticalCode = 0;
      if (dos::RefusedChange(path.bytes, path.length, findArea)) {
        failed = true;
        error = dos::kPathNotFound;
        break;
      }
      failed = dos::PathRequest(0x3B, path.bytes, error);
      break;
    case 3:
      failed = dos::PathRequest(0x39, path.bytes, error);
      break;
    case 4:
      failed = dos::PathRequest(0x3A, path.bytes, error);
      break;
    default:
      failed = true;
      error = kBadFunction;
      break;
  }
  result = ResultOf(failed, error);
  drive = static_cast<int16_t>(dos::GetCurrentDisk() + 1);
  RemoveTrap();
}

void DotEntriesWanted(bool wanted) { dotEntriesWanted = wanted; }

// DOS reads nothing ahead.
void DirectoryQueued(int16_t, const uint8_t*, uint16_t, const uint8_t*, uint16_t) {}

// DOS never searches nearest first: these are never asked.
void PlaceQueued(int16_t, const uint8_t*, uint16_t) {}
void DirectoryWaits(int16_t, const uint8_t*, uint16_t, const uint8_t*, uint16_t) {}
void NearSpelling(const uint8_t*, uint16_t) {}
void OuterPlace(int16_t&, Text&) {}
int32_t StepsToRoot(int16_t, const Text&, int16_t) { return -1; }

// DOS shows nothing of where the walk is.
void WalkListing(int16_t, const uint8_t*, uint16_t) {}

void DosFindCall(Text& spec, int16_t& attribute, Text& entryName, int16_t& op, int16_t& result) {
  // A find next, and what follows a find first that DOS ended well, run for
  // every entry of a walk: find_next.S makes them, passing over plain files
  // and volume labels (no caller of a find takes them: a find next each,
  // rather than a trip through the core's services and scan at a hundred
  // instructions or more) and "." and ".." when the core has no use for them
  // (below a root, two of every directory's entries).
  if (op == 2) {
    // No transfer area is set: find next continues in the one that the last
    // find first filled, whatever ran in between.
    result = FindNextDirectory(entryName, attribute);
    return;
  }
  InstallTrap();
  bool failed = true;
  uint16_t error = kBadFunction;
  // Set disk transfer area raises no critical error, so one clearing serves
  // the request that follows it.
  criticalCode = 0;
  if (op == 1) {
    dos::SetTransferArea(findArea);
    if (dos::RefusedFind(spec.bytes, spec.length, findArea)) {
      error = dos::kPathNotFound;
    } else {
      failed = dos::FindFirst(spec.bytes, static_cast<uint16_t>(attribute), error);
      if (!failed) {
        result = FindFirstDirectory(entryName, attribute);
        return;
      }
    }
  }
  result = ResultOf(failed, error);
  RemoveTrap();
}
