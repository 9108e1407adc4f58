// The one place that looks at directory entries: enumerates `root` + `mask`,
// tests each plain subdirectory against the component and acts on a match.
//
// Before ScanDirectory the caller sets root, mask, dirPrefix and driveIndex
// and clears found. Afterwards nameCount tells how many subdirectories the
// scan saw ("." and ".." counted where the find delivered them), and found whether the component was
// entered in multi-component mode. With queueNames set, every subdirectory
// seen but "." and ".." is queued for the walk as it is seen, below the walk's
// entry dirQueue.front (at the top when that is empty), and the platform is
// told (DirectoryQueued); a directory's names are kept nowhere else, so
// however many it has, all are seen. When a directory is entered for good
// the program ends inside the call. Within the listing a name equal to a pattern without "?" (and
// not `anywhere`) is taken first, then the names that only begin with it, in stored order.
//
// Freestanding.
#pragma once

#include <stdint.h>

void ScanDirectory();

// Whether `entryName` fits `pattern`: position by position when the pattern
// holds "?", anywhere when `anywhere` is set, otherwise as a prefix.
bool MatchName();

// Whether `pattern` fits "." or ".." as MatchName holds them (`..??` fits
// both): when it fits neither, a scan could only pass over them. Leaves
// `entryName` empty.
bool PatternFitsADotName();

// Acts on the matching `entryName`: enters it and ends, enters it and sets
// found, offers it, or passes over it. True tells the scan to stop.
bool TakeMatch();

// With deferLonger set (the walk nearest first), a match that only
// begins with or holds the pattern waits in laterMatches for the end of its
// level of the walk, so that an exact name anywhere in the level goes first.
// The scan keeps such a match of a walk slot's scan; TakeLaterMatches acts
// on the waiting ones in the order met and empties the table, true when one
// ended the search for the component.
bool TakeLaterMatches();

// The walk's match of a place met by its name alone (the parent of an
// ancestor): the `entryName` in `dirPrefix`, when it fits, is taken as a
// scan takes a match, a longer name waiting for the end of its distance.
// True tells the walk to stop.
bool ConsiderName();

// A walk entry that ends with this byte waits a level in the queue for each
// one it holds (a hidden directory, walked as farther than it stands); no
// name a path carries holds it.
constexpr uint8_t kWaitMark = 1;
// The same for a directory of a generated tree, which is a match only once
// it is due.
constexpr uint8_t kGeneratedMark = 2;
inline bool IsWaitMark(uint8_t byte) { return byte == kWaitMark || byte == kGeneratedMark; }
