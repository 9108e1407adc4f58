// The emulated DOS machine: one current drive, a current directory per drive,
// path resolution, and the seam's directory, find and drive calls
// (DosDirCall, DosFindCall, ProbeLastDrive), written once over storage.h.
//
// Contract: like DOS, there is one machine per process and it keeps its state
// itself; the core reaches it only through the seam. The test harness and the
// host set it up through the functions below. Drives are numbered 1 = A to
// 26 = Z; a directory is its list of presented component names from the root.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

#include "storage.h"

namespace machine {

// DOS keeps a current directory in 64 bytes with its NUL: 63 characters
// without the drive and the leading "\".
constexpr size_t kDosPathLimit = 63;

// Back to the machine as a boot leaves it: every drive at its root, C current
// when it exists (else the lowest drive that does), DOS's path limit, no
// enumeration under way, no critical-error handler installed. Call it after
// the storage has its drives.
void Reset();

// A drive letter that select disk makes current though no disk stands behind
// it, as DOSBox's A: and B: with nothing mounted: it has no current
// directory, and every directory and find request on it fails. Until Reset.
void AddLetterWithoutDisk(int drive);

// The longest current directory (characters, without drive and leading "\")
// that a change of directory accepts; a deeper directory cannot be entered
// (error 3) and cannot be listed. The host raises it; it is kept below the
// capacity of a Text.
void SetPathLimit(size_t characters);

// The current drive, 1 = A.
int CurrentDrive();

// Select disk: makes `drive` current when it exists; otherwise nothing.
void SelectDrive(int drive);

// Change directory as DOS does it: `path` may name a drive ("D:\GAMES"), be
// absolute ("\UTIL") or relative ("..\DOS") to that drive's current
// directory. The current drive never changes. Returns a ServiceResult.
int16_t ChangeDirectory(std::string_view path);

// The current directory of `drive` as presented components, and as DOS
// writes it: components joined by "\", "" at the root.
const storage::Components& CurrentComponents(int drive);
std::string CurrentDirectoryText(int drive);

// The critical-error vector (interrupt 24h): what the machine calls when the
// storage reports a device failure during a request. Each directory and find
// call installs its own trap for its length and puts back what it found, so
// a handler set here is never called by them.
using CriticalHandler = void (*)(uint8_t code);
CriticalHandler CriticalVector();
void SetCriticalVector(CriticalHandler handler);

// What the machine calls when the core hands it a buffer that would overrun
// the size DOS gives it: a path or mask without its NUL (DOS reads on until
// it finds one), a current directory longer than the path limit with its
// NUL (64 bytes on DOS), a name longer than the find's name field (13 bytes
// with its NUL on DOS; see SetNameFieldBytes). On DOS the read or write would run into what
// follows in the segment. The request then fails. The simulated machine of
// the tests sets a handler that fails the test; the host, whose paths and
// names are longer by design, sets none. Outlives Reset.
using OverrunHandler = void (*)(const char* what);
void SetOverrunHandler(OverrunHandler handler);

// The size of the find's name field, NUL included: 13 as on DOS after Reset
// (an 8.3 name and its NUL);
// a machine that stands for the host, whose names are long, sets more.
void SetNameFieldBytes(size_t bytes);

}  // namespace machine
