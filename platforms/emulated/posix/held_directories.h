// Host directories opened only from directories already held: each step is
// taken from a descriptor, no link is followed on the way, and what was
// opened is checked to be the directory a listing saw. A tree that someone
// changes while q walks it can then give an empty listing, never one of a
// place outside it.
//
// Contract: the roots are set once, before any Cache opens anything, and
// only read afterwards, from any thread. A Cache serves one thread.
#pragma once

#include <stdint.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace held_directories {

// What a listing saw of a directory: the device of the directory that
// listed it and its inode there (0: unknown, nothing is checked).
struct Identity {
  uint64_t device = 0;
  uint64_t inode = 0;
};

// Opens each drive root (absolute real paths), closing those held before,
// and forgets every link followed; a path below none of them is opened
// from "/". The first call also raises the process's limit of open
// descriptors towards its hard limit, as a walk holds many (see Cache).
void SetRoots(const std::vector<std::string>& roots);

// A link that the person's own way goes through (a name typed or matched,
// entered, then searched from), opened through the link once: what lies
// below its path is opened from there, named as the link, while no other
// link is followed. Any thread may ask; the machine's adds them.
void AddFollowed(const std::string& path, int fd);
bool IsFollowed(const std::string& path);

// Opens `relative` ("name/name/...", no "." or "..") below the directory
// `anchor` to read, following no link in any name: -1 with errno (ELOOP for
// a link) when it cannot. For the tests, UseOpenat2(false) takes the way of
// kernels without openat2, one name at a time.
int OpenBelow(int anchor, std::string_view relative, bool pass = false);
void UseOpenat2(bool use);

// Whether the directory whose fstat is `st` is the one `expected` describes.
bool IsExpected(const struct stat& st, const Identity& expected);

// Whether `path` still leads, from its drive's root (or a link followed)
// and through no other link, to the directory `expected` describes: what a
// listing saw is what the path names now.
bool StillNames(const std::string& path, const Identity& expected);

// The directories one reader holds open, in the order it read them. A
// breadth-first walk opens the subdirectories of the directories it listed
// in the order it listed them, a level later: so each directory kept is held
// until the walk opens a child of one read after it, and each child is
// opened by its one name from its parent's descriptor. At most a number are
// held (many by the reader of the machine's thread, a few by each of the
// read-ahead threads'); past that a directory is opened from the nearest one
// held above it, a link followed or a root.
class Cache {
 public:
  explicit Cache(bool many = true);
  ~Cache() { Clear(); }
  Cache(const Cache&) = delete;
  Cache& operator=(const Cache&) = delete;

  // Opens the directory at the absolute host path `path` from the nearest
  // directory held, link followed or root that holds it, as OpenBelow does
  // (with `pass`, only to pass through: O_PATH, no right to read needed).
  int Open(const std::string& path, bool pass = false);
  // Follows the link at `path` (whose parent's listing saw `expected` at
  // its end) and keeps it as followed; false when it leads to another
  // directory now, or to none.
  bool Follow(const std::string& path, const Identity& expected);
  // Keeps `fd`, the directory at `path` just read, as one to open its
  // subdirectories from; the cache closes it in time.
  void Keep(const std::string& path, int fd);
  void Clear();

 private:
  struct Held {
    std::string path;
    int fd = -1;
  };
  void DropFront();
  std::deque<Held> held_;
  // Where each one held stands: its number, counted from the first ever kept.
  std::unordered_map<std::string_view, uint64_t> numberOf_;
  uint64_t firstNumber_ = 0;  // of held_.front()
  bool many_;
};

}  // namespace held_directories
