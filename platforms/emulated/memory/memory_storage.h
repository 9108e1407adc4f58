// The in-memory storage behind the emulated machine, for the tests: any
// tree, entries in the order they were added, any attributes, drives that
// are not ready, a listing that fails half-way, and a log of every listing.
//
// It implements storage.h; everything here only builds the tree and reads
// the log. Paths are written as DOS writes them: "C:\DOS\BIN", "C:\" for a
// root. Names are stored upper-cased (a to z), as DOS stores them, and a
// lookup matches them in any case, as DOS upper-cases what it is given.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/seam/dos_codes.h"

namespace memory_storage {

// No drives, no entries, nothing logged.
void Reset();

// A drive that exists, with an empty root. Adding it twice changes nothing.
void AddDrive(char letter);

// The drive exists but every lookup and listing on it fails with the
// critical-error code `code` (2, drive not ready, unless told otherwise).
void SetNotReady(char letter, uint8_t code = 2);

// Adds a directory or a file at the end of its parent's entries, creating
// the drive and missing parent directories (in that order) as needed. An
// entry that exists already is left as it is. False when the path is not of
// the form "X:\NAME\..." or a file stands where a directory must be.
bool AddDirectory(std::string_view path, uint8_t attribute = dos::kDirectory);
bool AddFile(std::string_view path, uint8_t attribute = 32);

// Listing `directory` delivers its first `after` entries, then fails with
// `code` (a critical-error code such as 4, or 256 + a DOS error). False when
// there is no such directory.
bool FailListing(std::string_view directory, size_t after, int16_t code);

// Every directory listed since the last Reset or ClearListed, in order, as
// "C:\DOS\BIN" ("C:\" for a root); failed listings included.
const std::vector<std::string>& Listed();
void ClearListed();

// Every directory the walk said it queued since the last Reset, in order,
// as "C:\DOS\BIN".
const std::vector<std::string>& Queued();

}  // namespace memory_storage
