// Which directories a git work tree ignores, or a CACHEDIR.TAG marks as a
// cache: trees that are generated, which a walk nearest first takes as
// farther than they stand.
//
// A directory is generated when its work tree ignores it (its .gitignore
// files and .git/info/exclude, as libgit2 reads them), when it lies inside a
// generated directory, or when the directory holding it carries a valid
// CACHEDIR.TAG: the tagged directory itself is named as near as it stands
// (`target` is what one types), what it holds counts farther. Outside a work
// tree only the tag counts.
//
// Contract: one state for the process, shared by every reader's thread
// under one mutex. A work tree's repository is opened once, at the first
// listing of its top, and kept; one ignore query is asked for each
// subdirectory of a listed directory inside a work tree and not generated,
// none elsewhere.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

namespace work_trees {

enum class Kind : unsigned char { kOutside, kInside, kGenerated };

// What a listing of a directory learns of it.
struct Place {
  Kind kind = Kind::kOutside;
  int tree = -1;        // its work tree, while kInside
  uint64_t device = 0;  // of the directory
};

// The place of `dir` (an absolute host path), listed now: its device and
// inode and its parent's inode (its "." and ".." entries: a directory is
// known by them, no path is stored), `holdsGit` when it holds a .git,
// `tagged` when it holds a valid CACHEDIR.TAG.
Place Enter(const std::string& dir, uint64_t device, uint64_t inode, uint64_t parentInode,
            bool holdsGit, bool tagged);

// Whether the subdirectory `name` (inode `inode`) of `dir`, entered as
// `place` (kInside), is one its work tree ignores.
bool Ignored(const Place& place, const std::string& dir, std::string_view name, uint64_t inode);

// Whether `tag` (a CACHEDIR.TAG, from the directory `at` as openat takes
// it) begins with the signature that makes it a cache's tag.
bool IsCacheTag(int at, const char* tag);

}  // namespace work_trees
