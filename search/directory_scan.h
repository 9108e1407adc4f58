// The one place that looks at directory entries: enumerates `root` + `mask`,
// tests each plain subdirectory against the component and acts on a match.
//
// Before ScanDirectory the caller sets root, mask, dirPrefix and driveIndex
// and clears found. Afterwards nameList/nameCount hold the subdirectory names
// seen (in listing order, at most maxEntries), and found tells whether the
// component was entered in multi-component mode. When a directory is entered
// for good the program ends inside the call. Within the listing a name equal
// to a pattern without "?" (and not `anywhere`) is taken first, then the
// names that only begin with it, in stored order.
//
// Freestanding.
#pragma once

void ScanDirectory();

// Whether `entryName` fits `pattern`: position by position when the pattern
// holds "?", anywhere when `anywhere` is set, otherwise as a prefix.
bool MatchName();

// Acts on the matching `entryName`: enters it and ends, enters it and sets
// found, offers it, or passes over it. True tells the scan to stop.
bool TakeMatch();
