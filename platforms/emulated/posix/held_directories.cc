// Opening host directories from held descriptors, refusing links.
#include "held_directories.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#ifdef __linux__
#include <linux/openat2.h>
#endif

namespace held_directories {
namespace {

constexpr int kReadFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// A directory passed through on the way needs only the right to pass it,
// not to read it (mode --x), as a lookup by path does.
constexpr int kPassFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::atomic<bool> openat2Known{true};

struct Root {
  std::string path;
  int fd;
};
std::vector<Root> roots;
int slashFd = -1;

// Links followed: few, added while threads may read, so guarded; a walk
// that follows none never takes the lock.
std::mutex followedMutex;
std::vector<Root> followed;
std::atomic<bool> anyFollowed{false};

// Whether `path` is `dir` or below it.
bool Holds(std::string_view dir, std::string_view path) {
  if (path.size() < dir.size() || path.compare(0, dir.size(), dir) != 0) return false;
  return path.size() == dir.size() || dir.back() == '/' || path[dir.size()] == '/';
}

// What of `path` lies below `dir`, which holds it.
std::string_view Below(std::string_view dir, std::string_view path) {
  std::string_view rest = path.substr(dir.size());
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  return rest;
}

// Names a listing gave: none empty, none "." or "..". A path that goes up
// or stands still on the way is none of a walk's, and openat2 and the walk
// a name at a time would each take it their own way.
bool PlainNames(std::string_view relative) {
  for (size_t at = 0; at <= relative.size();) {
    size_t end = relative.find('/', at);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view name = relative.substr(at, end - at);
    if (name.empty() || name == "." || name == "..") return false;
    at = end + 1;
  }
  return true;
}

int OneNameAtATime(int anchor, std::string_view relative, int lastFlags) {
  int fd = anchor;
  std::string name;
  while (true) {
    const size_t slash = relative.find('/');
    name.assign(relative.substr(0, slash));
    const bool last = slash == std::string_view::npos;
    const int next = openat(fd, name.c_str(), last ? lastFlags : kPassFlags);
    const int error = errno;
    if (fd != anchor) close(fd);
    if (next < 0) {
      // A link met on the way, opened as itself (O_PATH), is refused as
      // the last name's would be.
      errno = error == ENOTDIR || error == ELOOP ? ELOOP : error;
      return -1;
    }
    if (last) return next;
    fd = next;
    relative.remove_prefix(slash + 1);
  }
}

// Descriptors a cache may hold: the machine's thread's many, as the open
// limit allows once raised (half of it left to the rest of the program and
// the read-ahead threads' caches), each read-ahead thread's a few.
constexpr size_t kMostHeld = 4096;
constexpr size_t kFewHeld = 16;
std::atomic<size_t> manyHeld{kFewHeld};

// How far into what it holds a cache looks for a holder above a directory
// whose parent it does not hold.
constexpr size_t kLookedAt = 8;

// How many of the first held are compared with a parent before it is
// looked up by its path.
constexpr size_t kFrontLooked = 2;

void RaiseOpenLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t wanted = kMostHeld * 2;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    struct rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max > wanted ? wanted : limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  const size_t budget =
      limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > wanted ? wanted : static_cast<size_t>(limit.rlim_cur);
  manyHeld.store(budget / 2 > kFewHeld ? budget / 2 : kFewHeld);
}

}  // namespace

void SetRoots(const std::vector<std::string>& paths) {
  for (const Root& root : roots) close(root.fd);
  roots.clear();
  {
    std::lock_guard<std::mutex> lock(followedMutex);
    for (const Root& link : followed) close(link.fd);
    followed.clear();
    anyFollowed.store(false);
  }
  if (slashFd < 0) {
    RaiseOpenLimit();
    slashFd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  for (const std::string& path : paths) {
    // A root is the person's own choice, made real when it was read: taken
    // as it stands now, once.
    const int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) roots.push_back(Root{path, fd});
  }
}

void AddFollowed(const std::string& path, int fd) {
  std::lock_guard<std::mutex> lock(followedMutex);
  for (Root& link : followed) {
    if (link.path == path) {
      close(fd);
      return;
    }
  }
  try {
    followed.push_back(Root{path, fd});
  } catch (...) {
    close(fd);
    throw;
  }
  anyFollowed.store(true);
}

bool IsFollowed(const std::string& path) {
  if (!anyFollowed.load()) return false;
  std::lock_guard<std::mutex> lock(followedMutex);
  for (const Root& link : followed) {
    if (link.path == path) return true;
  }
  return false;
}

void UseOpenat2(bool use) { openat2Known.store(use); }

int OpenBelow(int anchor, std::string_view relative, bool pass) {
  const int lastFlags = pass ? kPassFlags : kReadFlags;
  if (relative.empty()) return openat(anchor, ".", lastFlags);
  if (!PlainNames(relative)) {
    errno = ENOENT;
    return -1;
  }
#if defined(__linux__) && defined(SYS_openat2)
  if (openat2Known.load(std::memory_order_relaxed)) {
    struct open_how how;
    memset(&how, 0, sizeof how);
    how.flags = static_cast<uint64_t>(lastFlags);
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const std::string path(relative);
    const long fd = syscall(SYS_openat2, anchor, path.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
    openat2Known.store(false);  // a kernel before 5.6
  }
#endif
  return OneNameAtATime(anchor, relative, lastFlags);
}

// Another filesystem mounted there, or a btrfs subvolume, shows its own
// root's numbers, not those its parent's listing gave: only someone who may
// mount makes the one, and the other is a directory made in place, so a
// directory of another device than its parent's is taken as the place the
// listing named. On the same device the inode must be the listed one: a
// directory moved there since is not what was listed.
bool IsExpected(const struct stat& st, const Identity& expected) {
  if (expected.inode == 0) return true;
  if (st.st_ino == expected.inode) return true;
  return expected.device != 0 && static_cast<uint64_t>(st.st_dev) != expected.device;
}

namespace {

// Opens `path` from the nearest of `anchor` (at `anchorLength` bytes of the
// path, -1 for none), the links followed and the roots that holds it.
int OpenFromNearest(const std::string& path, bool pass, int anchor, size_t anchorLength) {
  std::unique_lock<std::mutex> lock(followedMutex, std::defer_lock);
  if (anyFollowed.load(std::memory_order_relaxed)) {
    lock.lock();
    for (const Root& link : followed) {
      if (link.path.size() >= anchorLength && Holds(link.path, path)) {
        anchor = link.fd;
        anchorLength = link.path.size();
      }
    }
  }
  if (anchor < 0) {
    for (const Root& root : roots) {
      if (root.path.size() >= anchorLength && Holds(root.path, path)) {
        anchor = root.fd;
        anchorLength = root.path.size();
      }
    }
  }
  if (anchor < 0) {
    if (slashFd < 0) slashFd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    anchor = slashFd;
    anchorLength = 1;
  }
  // Opened with the lock held: a link followed stays open meanwhile.
  return OpenBelow(anchor, Below(std::string_view(path).substr(0, anchorLength), path), pass);
}

// Whether `path` is a link followed or lies below one: it is then opened
// from that link, the way the person took.
bool BelowAFollowedLink(const std::string& path) {
  if (!anyFollowed.load(std::memory_order_relaxed)) return false;
  std::lock_guard<std::mutex> lock(followedMutex);
  for (const Root& link : followed) {
    if (Holds(link.path, path)) return true;
  }
  return false;
}

}  // namespace

Cache::Cache(bool many) : many_(many) {}

// The parent, held: the walk has opened the children of every directory
// held before it, which are closed. Else the nearest holder: one of the
// first few held, else a link followed or the root below which it lies. A
// directory held is not its own holder: what stands at its path now is read,
// not the directory that stood there once. A link followed is, as it was
// followed once for all.
int Cache::Open(const std::string& path, bool pass) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash + 1 < path.size() && !BelowAFollowedLink(path)) {
    const std::string_view parent(path.data(), slash == 0 ? 1 : slash);
    // In a breadth-first walk the parent is nearly always the first held,
    // or the next once the first's children are all open: two comparisons
    // where the lookup hashed the whole path for every directory.
    for (size_t i = 0; i < held_.size() && i < kFrontLooked; ++i) {
      if (held_[i].path == parent) {
        while (i-- > 0) DropFront();
        return OpenBelow(held_.front().fd, std::string_view(path).substr(slash + 1), pass);
      }
    }
    const auto found = numberOf_.find(parent);
    if (found != numberOf_.end()) {
      const uint64_t number = found->second;
      while (firstNumber_ < number) DropFront();
      return OpenBelow(held_.front().fd, std::string_view(path).substr(slash + 1), pass);
    }
  }
  int anchor = -1;
  size_t anchorLength = 0;
  const size_t looked = held_.size() < kLookedAt ? held_.size() : kLookedAt;
  for (size_t i = 0; i < looked; ++i) {
    const Held& held = held_[i];
    if (held.path.size() >= anchorLength && held.path.size() < path.size() &&
        Holds(held.path, path)) {
      anchor = held.fd;
      anchorLength = held.path.size();
    }
  }
  return OpenFromNearest(path, pass, anchor, anchorLength);
}

// From the root, not from a directory held: a held one stays what was
// listed even when its name has since been given to another.
bool StillNames(const std::string& path, const Identity& expected) {
  const int fd = OpenFromNearest(path, true, -1, 0);
  if (fd < 0) return false;
  struct stat st;
  const bool same = fstat(fd, &st) == 0 && IsExpected(st, expected);
  close(fd);
  return same;
}

bool Cache::Follow(const std::string& path, const Identity& expected) {
  if (IsFollowed(path)) return true;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 >= path.size()) return false;
  const int parent = Open(slash == 0 ? std::string("/") : path.substr(0, slash), true);
  if (parent < 0) return false;
  // The one link, followed where it leads, as cd follows it.
  const int fd = openat(parent, path.c_str() + slash + 1, O_PATH | O_DIRECTORY | O_CLOEXEC);
  close(parent);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || (expected.inode != 0 && st.st_ino != expected.inode)) {
    close(fd);
    return false;
  }
  AddFollowed(path, fd);
  return true;
}

void Cache::Keep(const std::string& path, int fd) {
  // The limit is known once the roots are set, which may be after the
  // cache is made.
  if (held_.size() >= (many_ ? manyHeld.load(std::memory_order_relaxed) : kFewHeld)) {
    // Past the limit: the one held first is opened from.
    close(fd);
    return;
  }
  try {
    held_.push_back(Held{path, fd});
    if (!numberOf_.emplace(held_.back().path, firstNumber_ + held_.size() - 1).second) {
      // Read again: the one held first is opened from.
      held_.pop_back();
      close(fd);
    }
  } catch (...) {
    if (!held_.empty() && held_.back().fd == fd) held_.pop_back();
    close(fd);
    throw;
  }
}

void Cache::DropFront() {
  numberOf_.erase(held_.front().path);
  close(held_.front().fd);
  held_.pop_front();
  ++firstNumber_;
}

void Cache::Clear() {
  for (const Held& held : held_) close(held.fd);
  numberOf_.clear();
  held_.clear();
  firstNumber_ = 0;
}

}  // namespace held_directories
