// DOS's numbers, written once for every build: the attribute bits of a
// directory entry, the error codes of its calls and the critical-error codes
// of its devices, and how a failure reads as a ServiceResult.
//
// Freestanding.
#pragma once

#include <stdint.h>

namespace dos {

// Attribute bits of a directory entry (and of a find's request).
constexpr uint8_t kReadOnly = 1;
constexpr uint8_t kHidden = 2;
constexpr uint8_t kSystem = 4;
constexpr uint8_t kVolumeLabel = 8;
constexpr uint8_t kDirectory = 16;
constexpr uint8_t kArchive = 32;
// A bit DOS leaves unused, which only the host sets: a directory of a
// generated tree (one a work tree ignores, or a cache), which a walk
// nearest first takes as farther than it stands.
constexpr uint8_t kGenerated = 64;

// Error codes of a failed call (AL with the carry set).
constexpr uint8_t kInvalidFunction = 1;
constexpr uint8_t kPathNotFound = 3;
constexpr uint8_t kTooManyOpenFiles = 4;
constexpr uint8_t kAccessDenied = 5;
constexpr uint8_t kInsufficientMemory = 8;
constexpr uint8_t kInvalidDrive = 15;
constexpr uint8_t kNoMoreFiles = 18;
constexpr uint8_t kGeneralFailure = 31;
constexpr uint8_t kFailOnCriticalError = 83;  // the request the handler answered Fail

// Critical-error codes, as the handler sees them in DI.
constexpr uint8_t kDriveNotReady = 2;
constexpr uint8_t kUnknownMedia = 7;
constexpr uint8_t kReadFault = 11;
constexpr uint8_t kGeneralFailureOfDevice = 12;

// A ServiceResult: 0 success, 1 to 255 a critical-error code, 256 + n when
// DOS failed the call with error n.
constexpr int16_t ErrorResult(uint8_t error) { return static_cast<int16_t>(256 + error); }
constexpr bool IsCriticalResult(int16_t result) { return result > 0 && result < 256; }

// The letter of drive `drive` (1 = A).
constexpr char DriveLetter(int16_t drive) { return static_cast<char>('A' - 1 + drive); }
// Writes "X:\", the root of drive `drive` and the start of every absolute
// path, over the first three of `bytes`; returns 3.
inline uint16_t WriteDriveRoot(uint8_t* bytes, int16_t drive) {
  bytes[0] = static_cast<uint8_t>(DriveLetter(drive));
  bytes[1] = ':';
  bytes[2] = '\\';
  return 3;
}

}  // namespace dos
