// The host side of the POSIX storage: what start-up, the hand-off and the
// tests need beyond storage.h, which host_storage.cc implements over host
// directories.
//
// Contract: drives are configured once, before any storage call. A drive's
// root is an absolute real host path; a directory below it is named, as in
// storage.h, by the presented names of its components.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "storage.h"

namespace host_storage {

// Sets the drives from a Q_DRIVES value ("C=/srv/c;D=/mnt/data"; null or
// empty: C=$HOME and D=/, or C=/ alone when $HOME is unset or /). A walk
// that reaches another drive's root finds it empty. On a bad entry returns false with a one-line
// reason in `error` and leaves the drives as they were.
bool ConfigureDrives(const char* spec, std::string& error);

// The host root of drive 1..26, or "" when the drive does not exist.
std::string DriveRoot(int drive);

// The drive whose root holds the absolute real path `hostPath` (the longest
// root wins), with the rest split into host names; 0 when none does.
int DriveHolding(const std::string& hostPath, std::vector<std::string>& rest);

// The presented names of a chain of host names below a drive's root. A
// component whose parent cannot be listed is presented by its own upper-cased
// name and remembered, so the machine can still resolve it. False when a
// component is not a directory.
bool PresentChain(int drive, const std::vector<std::string>& hostNames,
                  storage::Components& presented);

// The host path of a directory of a drive; false when it cannot be resolved.
bool HostPath(int drive, const storage::Components& dir, std::string& hostPath);

// A real host path as the person names it: below a drive's root, the root
// as Q_DRIVES or $HOME spells it (a link such as /home to /var/home kept),
// else as it is.
std::string AsSpelled(const std::string& hostPath);

// Whether the host path of a directory, as HostPath gives it, opened afresh
// from its drive's root through no link but those on the person's way,
// still leads to the directory that its parent's listing saw: false when
// someone changed the tree since q read it.
bool StillThere(int drive, const storage::Components& dir);

// Whether the walk goes through the drives as one tree (nearest first): a
// drive's root that it meets inside another drive is then listed as any
// directory. Otherwise (DOS's order, the default) each drive is walked from
// its own root and another drive's root found in it is empty, so that no
// directory is walked twice.
void WalkAsOneTree(bool on);

// Forgets every listing, resolved path and expected directory, and ends the
// threads that read ahead; the tests call it after changing a tree that was
// already listed, and before they fork.
void ForgetListings();

// The mount table (the text of /proc/self/mountinfo) that the next
// ConfigureDrives reads instead of the system's: for the tests.
void UseMountTable(std::string mountinfo);

// Directories opened for listing since the start: lets a test check that a
// walk does not list a directory's ancestors again for every find.
uint64_t DirectoriesOpened();

// For the tests: from now on records the host path of every directory the
// storage lists, in order, of every one the walk's read-ahead reads, in the
// order it claimed them, and of every one the walk said it queued; each
// function below hands its record over and starts it afresh.
void RecordWalk(bool on);
std::vector<std::string> ReadAheadRecorded();
std::vector<std::string> ListedRecorded();
std::vector<std::string> QueuedRecorded();

}  // namespace host_storage
