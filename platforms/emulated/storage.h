// What the emulated DOS machine needs from a disk: drives, names looked up in
// a directory, and the listing of a directory in its stored order.
//
// Two implementations exist, chosen at link time: memory/ (any tree, for the
// tests) and posix/ (host directories as drives). The machine does
// everything DOS does on top: current drives and directories, path
// resolution, masks, "." and "..", hidden and system entries left out.
//
// A directory is named by its drive and the presented names of its
// components from the root, as the machine resolved them.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/seam/dos_codes.h"

namespace storage {

using Components = std::vector<std::string>;

// "X:\" of drive 1..26, where every DOS path of the drive begins.
inline std::string DriveRoot(int drive) { return {dos::DriveLetter(static_cast<int16_t>(drive)), ':', '\\'}; }

// An entry's name is the storage's own bytes, valid until the next List: a
// walk's names are then copied once, into the find's name field, instead of
// once more into every listing the machine takes.
struct Entry {
  std::string_view name;  // as presented: upper case, the name a DOS path uses
  uint8_t attribute;      // DOS attribute byte: 16 directory, 2 hidden, 4 system, 1, 32 ...
};

// True when drive 1..26 exists (it may still be not ready).
bool HasDrive(int drive);

// Looks up `typed` in directory `dir` of `drive`. On 0 `presented` holds the
// entry's presented name and `isDirectory` tells its kind. Otherwise a
// ServiceResult: 256 + 3 when there is no such entry or `dir` does not exist,
// a critical-error code (2, drive not ready, ...) for a device failure.
int16_t Lookup(int drive, const Components& dir, std::string_view typed, std::string& presented,
               bool& isDirectory);

// Lists `dir` of `drive` in stored order, hidden and system entries included
// with their bits, without "." and "..". Returns 0, or the code of a failure:
// what was listed before the failure stands in `entries`, and the machine
// delivers those entries before it reports the code.
int16_t List(int drive, const Components& dir, std::vector<Entry>& entries);

// Optional, for speed: no answer above depends on it, and a storage may
// answer false to every call (memory/ does). The machine is about to resolve
// and list `path` of `drive` (presented names joined by "\", "" for the
// root) for a find that takes every name and asks for directories, as a walk
// does. True when the storage vouches that resolving the path name by name
// would find a directory under exactly these names, so that the machine may
// skip the lookups; a root is always vouched for. For a path below the root
// the machine's next call is then ListVouched, or the List of that path,
// either of which may rely on what was vouched for without checking the
// path again. A storage may use the call to read ahead.
bool ExpectWalkListing(int drive, std::string_view path);

// Lists, as List does, the directory below the root that the last
// ExpectWalkListing vouched for; with none vouched for, 256 + 3. The machine
// then needs no components of its path.
int16_t ListVouched(int drive, std::vector<Entry>& entries);

// The walk has queued directory `name` of `parent` (presented names joined
// by "\", "" for the root) of `drive`: it will list it after every directory
// it queued before. No answer depends on it; a storage that reads ahead
// reads exactly these, in this order (posix/), memory/ records them.
void WalkQueued(int drive, std::string_view parent, std::string_view name);

// The walk that goes nearest first has queued directory `path` of `drive`,
// which is no subdirectory of the directory it listed last (an ancestor's
// parent, a drive's root): it will list it after every directory it queued
// before. As WalkQueued, nothing depends on it.
void WalkQueuedPlace(int drive, std::string_view path);

// The walk that goes nearest first has set directory `name` of `parent`
// aside, to queue later by its path (WalkQueuedPlace): a storage may keep
// its host name till then. Nothing depends on it.
void WalkWaits(int drive, std::string_view parent, std::string_view name);

// The machine's current directory of `drive` is now `dir`: the person's way
// (where they stood, a path typed, a match entered). A link on it is one
// they chose, which the host storage lists through (posix/); no other
// answer depends on it, and memory/ ignores it.
void Entered(int drive, const Components& dir);

// The drives as parts of one tree, for the walk that goes nearest first.
// OuterPlace names directory `dir` of `drive` from the drive that holds it
// nearest the tree's top (on the host: the drive with the shortest root
// that holds it); StepsToRoot counts the steps through the tree from such a
// place to the root of drive `to`, -1 when that root is on the place's own
// drive's way up or within another drive. In memory/ each drive is a tree of
// its own below one top that no drive holds.
void OuterPlace(int& drive, Components& dir);
int StepsToRoot(int drive, const Components& dir, int to);

}  // namespace storage
