// The directory and find requests of the program: named calls for the core
// (GetCurrentDirectory, ChangeDirectory, FindFirst, FindNext) over DirService
// and FindEntry, which carry each request in the service-request fields of
// `state` (op, drive, path, result; root, mask, spec, attribute, entryName for
// finds).
//
// Contract: none writes text or ends the process; every failure comes back
// as a nonzero `result`, and callers test only for 0.
//
// Freestanding.
#pragma once

#include "core/record/search_state.h"
#include "core/seam/dos_codes.h"

// `path` := the current directory of `drive` (0: the current drive), without
// drive or leading "\", "" at a root and after a failure; `drive` := the
// current drive.
void GetCurrentDirectory(DriveNumber drive);

// `out` := the current directory of the current drive as an absolute path
// ("C:\DOS\BIN", "C:\" at a root), through GetCurrentDirectory(0), whose
// `path` and `drive` it leaves as they came.
void GetCurrentPath(Text& out);

// `out` := "X:\", the root of `drive`.
inline void AssignDriveRoot(Text& out, DriveNumber drive) {
  out.length = dos::WriteDriveRoot(out.bytes, drive);
}

// Selects `drive` when nonzero, then changes to `path` (relative to that
// drive's current directory unless it names its own drive and root); `path`
// is left holding it. `drive` := the current drive.
void ChangeDirectory(DriveNumber drive, const Text& path);
[[gnu::always_inline]] inline void ChangeDirectory(DriveNumber drive, const char* literal) {
  Assign(state.path, literal);
  ChangeDirectory(drive, state.path);
}

// The first subdirectory entry of `root` + `mask` (hidden ones too when
// `takeHidden` or `walkHidden`), then the next one of the same listing: `entryName`,
// `attribute` and `result` (0 while an entry was found). A listing goes on
// from where it stopped even when the current directory changed between.
void FindFirst();
void FindNext();

// op 1: `path` := the current directory of `drive` (0 = current drive),
// without drive or leading "\", "" at a root and after a failure.
// op 2: select `drive` when nonzero, then change to `path`.
// After every request `drive` holds the current drive.
void DirService();

// op 1: first entry of `root` + `mask` with attribute 16 asked for; op 2: the
// next one. Writes `spec`, `attribute`, `entryName` and `result`.
void FindEntry();
