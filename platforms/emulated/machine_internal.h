// What the machine's own files share: the DOS request model (carry, error
// code, the critical-error trap and the result rule) and path resolution.
// Nothing outside platforms/emulated/ includes this.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

#include "storage.h"
#include "core/seam/dos_codes.h"
#include "core/text/text.h"

namespace machine::detail {

// DOS's own error codes that the machine returns (AL with carry set).
using dos::kFailOnCriticalError;
using dos::kInvalidDrive;
using dos::kInvalidFunction;
using dos::kNoMoreFiles;
using dos::kPathNotFound;

// What one DOS request reports: carry, and the error code in AL.
struct Answer {
  bool carry;
  uint8_t error;
};

constexpr Answer kSucceeded{false, 0};
constexpr Answer Failed(uint8_t error) { return Answer{true, error}; }

// Turns a storage result into DOS's answer. A critical-error code (1..255)
// goes to the handler in force, as DOS calls interrupt 24h; the request then
// ends as DOS ends one that the handler failed.
Answer AnswerFor(int16_t storageResult);

// The frame of every directory and find call: save the vector in force and
// install the trap; put the saved one back.
void BeginCall();
void EndCall();

// Clears the trap's code; made immediately before each request.
void ClearCriticalCode();

// The result rule: the trap's code when it was set, else 256 + the error of a
// failed request, else 0.
int16_t ResultOf(Answer answer);

// Resolves `path` (up to its NUL) as change directory does: optional "X:",
// a leading separator for that drive's root, "." and "..", "\" and "/" alike.
// An empty path (nothing after the drive) is the drive's current directory
// when `emptyIsCurrent`, else it fails. On 0, `drive` and `dir` name an
// existing directory within the path limit. `touchedMedium` tells whether a
// storage lookup was made on the way.
int16_t Resolve(std::string_view path, bool emptyIsCurrent, int& drive, storage::Components& dir,
                bool& touchedMedium);

// The walk's own request of a directory, "X:\NAME\NAME\" with plain
// presented names: when the storage vouches for the path as it stands
// (storage::ExpectWalkListing), sets `drive` without a lookup and returns
// true, with `dir` emptied for a root and `vouched` set for a path below it,
// which storage::ListVouched lists (`dir` then says nothing); otherwise
// false, and the caller resolves the path.
bool ResolveWalkRequest(std::string_view where, int& drive, storage::Components& dir,
                        bool& vouched);

// The bytes of a NUL-terminated text, up to its NUL.
std::string_view UpToNul(const Text& text);

std::string Join(const storage::Components& dir);

// True, after telling the overrun handler `what`, when a handler is set and
// `overruns` holds: the request must then fail.
bool Overrun(bool overruns, const char* what);
// Whether `text` holds a NUL within its length.
bool HoldsNul(const Text& text);

// Forgets the enumeration under way and the bytes of the find area.
void ResetEnumeration();

}  // namespace machine::detail
