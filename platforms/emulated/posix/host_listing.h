// One host directory read and presented as the emulated machine shows it:
// names upper-cased, aliases where a DOS path cannot carry a name, the
// attribute bits, in presented order.
//
// Contract: a Reader serves one thread at a time and keeps its buffers from
// one directory to the next; a Listing keeps its arena, so that a walk that
// reads into the same Listing allocates nothing per entry once warm. The
// mount facts are set once at start-up and only read afterwards, from any
// thread.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/seam/dos_codes.h"
#include "held_directories.h"
#include "work_trees.h"

namespace host_listing {

using dos::kArchive;
using dos::kDirectory;
using dos::kGenerated;
using dos::kHidden;
using dos::kSystem;

// How a host failure (an errno value) reads to the machine: a critical-error
// code 1..255, or 256 + a DOS error.
int16_t ResultOfErrno(int error);

// A name a DOS path can carry, and the start of an alias for one it cannot.
bool PathCanCarry(std::string_view name);
std::string AliasBase(std::string_view upper);

// Directories opened for listing since the start, by every thread.
uint64_t DirectoriesOpened();

// "dir/name", with no doubled "/" after the root "/".
std::string JoinHost(std::string_view dir, std::string_view name);

struct Item {
  uint32_t host;       // offset of the host name in the arena
  uint32_t presented;  // offset of the presented name in the arena
  uint16_t hostLength;
  uint16_t presentedLength;
  uint8_t attribute;
  bool link;  // a link, which only a name on the person's own way goes through
  // The inode the directory listed gave for it (for a link, the one it
  // leads to): opening it later checks that it is still that one.
  uint64_t inode;
};

struct Listing {
  std::string arena;              // every name, host and presented
  std::vector<Item> items;        // in presented order
  std::vector<uint32_t> aliased;  // items shown under an alias, in host order
  int16_t code = 0;               // 0, or the failure after what was read
  uint64_t device = 0;            // of the directory listed

  std::string_view Host(const Item& item) const {
    return std::string_view(arena.data() + item.host, item.hostLength);
  }
  std::string_view Presented(const Item& item) const {
    return std::string_view(arena.data() + item.presented, item.presentedLength);
  }
  static bool IsDirectory(const Item& item) { return (item.attribute & kDirectory) != 0; }
  // What this listing saw of `item`, for opening it.
  held_directories::Identity IdentityOf(const Item& item) const {
    return held_directories::Identity{device, item.inode};
  }
  void Clear();
  // The bytes it holds, as the read-ahead counts its buffer.
  size_t Bytes() const { return arena.size() + items.size() * sizeof(Item); }
  // The entry that `typed` names: the one shown under that name, else the
  // first in host order whose own name is `typed` in some case.
  const Item* Match(std::string_view typed) const;
};

// The kernel pseudo-filesystems' mount points, whose entries show as system.
class SystemPoints {
 public:
  void Set(const std::vector<std::string>& points);
  // Whether `dir` holds one of them: only then is a listing checked entry by
  // entry.
  bool MayHold(std::string_view dir) const;
  bool Is(std::string_view dir, std::string_view name) const;

 private:
  std::vector<std::string> points_;
  std::vector<std::string> parents_;
};

class Reader {
 public:
  // `holdsMany`: the reader of a walk's own thread, which holds many
  // directories open to open their subdirectories from (held_directories.h).
  explicit Reader(bool holdsMany = true);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  // Reads `hostPath` into `listing` (cleared first); returns listing.code.
  // With `expected`, a directory that is not the one described reads as
  // not found.
  int16_t Read(const std::string& hostPath, const SystemPoints& system, Listing& listing,
               const held_directories::Identity* expected = nullptr);
  // Closes the directories it holds: a tree changed since they were read
  // is read afresh (for the tests).
  void Forget() { held_.Clear(); }
  // Follows the link at `path` for the person's way (held_directories.h).
  bool Follow(const std::string& path, const held_directories::Identity& expected) {
    return held_.Follow(path, expected);
  }
  // Presents `names`, directories of `hostPath`, as a reading of it would
  // show them, without asking the host: for the tests of the presentation.
  void PresentNames(const std::string& hostPath, const std::vector<std::string>& names,
                    const SystemPoints& system, Listing& listing);

 private:
  struct Raw {
    uint32_t name;
    uint16_t length;
    uint16_t upperLength;  // of the presented form, which folding may change
    bool directory;
    bool link;
    uint64_t inode;
  };
  struct Key {
    uint64_t prefix;  // the first 8 presented bytes, most significant first
    uint32_t index;
  };
  int16_t ReadEntries(int fd, Listing& listing);
  void Present(const std::string& hostPath, const SystemPoints& system, Listing& listing);
  void PresentWithAliases(const std::string& hostPath, const SystemPoints& system,
                          Listing& listing);
  uint8_t AttributeOf(const std::string& hostPath, const SystemPoints& system, bool mayHoldSystem,
                      std::string_view host, bool directory, uint64_t inode) const;

  // The directories read last, kept open: the next one is opened from
  // its parent among them.
  held_directories::Cache held_;
  uint64_t dotInode_ = 0;     // what the directory read last says of itself
  uint64_t dotDotInode_ = 0;  // and of its parent
  // Whether it holds a .git and a CACHEDIR.TAG, and so where it stands.
  bool holdsGit_ = false;
  bool holdsTag_ = false;
  work_trees::Place place_;
  // getdents64's. Left uninitialised: a page of it takes memory only once
  // the kernel writes a directory's entries there, and most directories
  // fill one page; every thread that reads ahead has one.
  std::unique_ptr<char[]> buffer_;
  std::vector<Raw> raw_;
  std::vector<Key> keys_;
  std::vector<uint32_t> uppers_;  // offset of each raw entry's upper-cased name
  std::vector<uint32_t> folded_;  // the raw entries beyond ASCII, folded apart
  std::string foldedBytes_;
};

}  // namespace host_listing
