// The POSIX host's directories as the emulated machine's drives.
//
// A host directory is read once per List: one open and its reads, the type
// taken from the directory entry (a stat only where the filesystem does not
// give one). What is read is presented as a DOS with long names would show
// it (see Present) and kept in a few small caches, so that the machine's
// resolution of a path, component by component, does not read every
// ancestor again for every find of a walk:
//   - the last listings, by host path, for Lookup;
//   - the host path of every subdirectory that a listing showed, by its
//     presented path, so that resolving a directory the walk queued a while
//     ago, and looking up its name in its parent, needs no listing at all;
//   - the start-up's own chain, which is kept whatever happens to the rest.
// Within one run the host is taken to stand still; List always reads afresh.
#include "host_storage.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <list>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "system_mounts.h"

namespace {

constexpr uint8_t kHidden = 2;
constexpr uint8_t kSystem = 4;
constexpr uint8_t kDirectory = 16;
constexpr uint8_t kArchive = 32;

constexpr int16_t kPathNotFound = 256 + 3;
constexpr int16_t kInvalidDrive = 256 + 15;

constexpr size_t kListingsKept = 64;
constexpr size_t kResolvedPerGeneration = 1u << 16;
constexpr int kAliasBaseLength = 6;

struct HostEntry {
  std::string host;
  std::string presented;
  uint8_t attribute;
  bool directory;
};

struct Listing {
  std::vector<HostEntry> entries;  // sorted by presented name
  std::vector<uint32_t> aliased;   // entries shown under an alias, in host order
  int16_t code = 0;
};

// How a host failure reads to the machine. Failures of the device or of the
// link to it are critical errors, as DOS's critical-error handler would have
// been called for them: 2 (drive not ready) for a medium, device or network
// share that is not there, 11 (read fault) for a read that failed, 12
// (general failure) for a filesystem that reports itself damaged. The rest
// are ordinary DOS errors, 256 + n. (Some of these codes are Linux's own.)
int16_t ResultOfErrno(int error) {
  switch (error) {
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
    case ENXIO:
    case ENODEV:
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ETIMEDOUT:
#ifdef ENOLINK
    case ENOLINK:
#endif
      return 2;
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE:
      return 7;  // unknown media
#endif
    case EIO:
#ifdef EREMOTEIO
    case EREMOTEIO:
#endif
      return 11;
#ifdef EUCLEAN
    case EUCLEAN:
      return 12;
#endif
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return 256 + 3;  // path not found
    case EMFILE:
    case ENFILE:
      return 256 + 4;  // too many open files
    case EACCES:
    case EPERM:
      return 256 + 5;  // access denied
    case ENOMEM:
      return 256 + 8;  // insufficient memory
    default:
      return 256 + 31;  // general failure
  }
}

bool IsCritical(int16_t code) { return code > 0 && code < 256; }

std::string UpperAscii(std::string_view name) {
  std::string up(name);
  for (char& c : up) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return up;
}

// A DOS path cannot carry a "\" (its separator), a control character, or a
// blank at either end (DOS strips them from a typed name).
bool PathCanCarry(std::string_view name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
  for (unsigned char c : name) {
    if (c == '\\' || c < 32 || c == 127) return false;
  }
  return true;
}

// Characters an alias keeps: those of a plain DOS short name, minus "~",
// which separates the alias's number.
bool AliasKeeps(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != 0 &&
         std::string_view("!#$%&'()-@^_`{}").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string AliasBase(std::string_view upper) {
  std::string base;
  for (unsigned char c : upper) {
    if (static_cast<int>(base.size()) == kAliasBaseLength) break;
    if (AliasKeeps(c)) base.push_back(static_cast<char>(c));
  }
  return base;
}

std::string JoinHost(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

// Cache keys of presented paths: "C:" for a root, "C:\USR\SHARE" below it.
// A presented name never holds a "\", so the key is unambiguous.
std::string KeyOf(int drive, const storage::Components& dir, size_t count) {
  std::string key;
  key.push_back(static_cast<char>('A' + drive - 1));
  key.push_back(':');
  for (size_t i = 0; i < count; ++i) {
    key.push_back('\\');
    key.append(dir[i]);
  }
  return key;
}

std::string ChildKey(const std::string& key, std::string_view name) {
  std::string child = key;
  child.push_back('\\');
  child.append(name);
  return child;
}

class HostStorage {
 public:
  bool Configure(const char* spec, std::string& error);
  std::string Root(int drive) const {
    return drive >= 1 && drive <= 26 ? roots_[drive - 1] : std::string();
  }
  int Holding(const std::string& hostPath, std::vector<std::string>& rest) const;
  bool Present(int drive, const std::vector<std::string>& hostNames, storage::Components& out);
  int16_t Resolve(int drive, const storage::Components& dir, std::string& hostPath);
  int16_t Lookup(int drive, const storage::Components& dir, std::string_view typed,
                 std::string& presented, bool& isDirectory);
  int16_t List(int drive, const storage::Components& dir, std::vector<storage::Entry>& out);
  void Forget();
  uint64_t Opened() const { return opened_; }

 private:
  int16_t Read(const std::string& hostPath, Listing& listing);
  void PresentListing(const std::string& hostPath, std::vector<HostEntry>& raw, Listing& listing);
  const Listing& Cached(const std::string& hostPath, const std::string& key);
  const Listing& Store(const std::string& hostPath, const std::string& key, Listing&& listing);
  static const HostEntry* Match(const Listing& listing, std::string_view typed);
  bool Resolved(const std::string& key, std::string& hostPath);
  void Remember(const std::string& key, const std::string& hostPath);

  std::string roots_[26];
  std::unordered_set<std::string> systemPoints_;
  std::unordered_set<std::string> systemParents_;
  bool mountsRead_ = false;

  std::list<std::pair<std::string, Listing>> listings_;  // most recent first
  std::unordered_map<std::string, std::list<std::pair<std::string, Listing>>::iterator> byPath_;
  // Two generations: when the young one is full it becomes the old one, so
  // what a walk used lately stays and the memory stays bounded.
  std::unordered_map<std::string, std::string> young_;
  std::unordered_map<std::string, std::string> old_;
  std::unordered_map<std::string, std::string> pinned_;
  uint64_t opened_ = 0;
};

bool HostStorage::Configure(const char* spec, std::string& error) {
  std::string roots[26];
  std::string text = spec != nullptr && spec[0] != '\0' ? spec : "C=/";
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(start, end - start);
    start = end + 1;
    if (entry.empty()) continue;
    char letter = entry[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (entry.size() < 3 || letter < 'A' || letter > 'Z' || entry[1] != '=') {
      error = "Q_DRIVES: \"" + entry + "\" is not of the form X=/host/directory";
      return false;
    }
    if (!roots[letter - 'A'].empty()) {
      error = "Q_DRIVES: drive " + std::string(1, letter) + " is given twice";
      return false;
    }
    std::string given = entry.substr(2);
    char* real = realpath(given.c_str(), nullptr);
    if (real == nullptr) {
      error = "Q_DRIVES: " + std::string(1, letter) + "=" + given + ": " + strerror(errno);
      return false;
    }
    std::string root = real;
    free(real);
    struct stat st;
    if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      error = "Q_DRIVES: " + std::string(1, letter) + "=" + given + ": not a directory";
      return false;
    }
    roots[letter - 'A'] = root;
  }
  for (int i = 0; i < 26; ++i) roots_[i] = roots[i];
  if (!mountsRead_) {
    for (const std::string& point : system_mounts::PseudoMountPointsOfThisProcess()) {
      systemPoints_.insert(point);
      size_t slash = point.rfind('/');
      if (slash != std::string::npos)
        systemParents_.insert(slash == 0 ? "/" : point.substr(0, slash));
    }
    mountsRead_ = true;
  }
  Forget();
  return true;
}

int HostStorage::Holding(const std::string& hostPath, std::vector<std::string>& rest) const {
  int best = 0;
  size_t bestLength = 0;
  for (int drive = 1; drive <= 26; ++drive) {
    const std::string& root = roots_[drive - 1];
    if (root.empty() || hostPath.compare(0, root.size(), root) != 0) continue;
    bool boundary = root == "/" || hostPath.size() == root.size() || hostPath[root.size()] == '/';
    if (!boundary || (best != 0 && root.size() <= bestLength)) continue;
    best = drive;
    bestLength = root.size();
  }
  rest.clear();
  if (best == 0) return 0;
  size_t i = bestLength;
  while (i < hostPath.size()) {
    while (i < hostPath.size() && hostPath[i] == '/') ++i;
    size_t start = i;
    while (i < hostPath.size() && hostPath[i] != '/') ++i;
    if (i > start) rest.push_back(hostPath.substr(start, i - start));
  }
  return best;
}

// One entry as the directory gives it: the name and whether the entry itself
// (a link is not followed) is a directory.
void AddEntry(int dirFd, std::string_view name, unsigned char type, std::vector<HostEntry>& raw) {
  if (name == "." || name == "..") return;
  bool directory = type == DT_DIR;
  if (type == DT_UNKNOWN) {
    // A filesystem that does not give the type in the entry.
    struct stat st;
    if (fstatat(dirFd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    directory = S_ISDIR(st.st_mode);
  }
  raw.push_back(HostEntry{std::string(name), std::string(), 0, directory});
}

// Reads the entries of the open directory `fd`, which it closes; 0 or the
// result code of a read that failed, after what it read.
int16_t ReadEntries(int fd, std::vector<HostEntry>& raw) {
  int16_t code = 0;
#ifdef __linux__
  // getdents64 itself: readdir would first stat the directory to size its
  // buffer, one more call per directory of a walk.
  alignas(8) static char buffer[64 * 1024];
  for (;;) {
    const long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (got <= 0) {
      if (got < 0) code = ResultOfErrno(errno);
      break;
    }
    for (long at = 0; at < got;) {
      // struct linux_dirent64: ino 8, off 8, reclen 2, type 1, name.
      uint16_t length;
      memcpy(&length, buffer + at + 16, sizeof length);
      const unsigned char type = static_cast<unsigned char>(buffer[at + 18]);
      AddEntry(fd, std::string_view(buffer + at + 19), type, raw);
      at += length;
    }
  }
  close(fd);
#else
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return ResultOfErrno(errno);
  }
  for (;;) {
    errno = 0;
    struct dirent* entry = readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) code = ResultOfErrno(errno);
      break;
    }
#ifdef _DIRENT_HAVE_D_TYPE
    AddEntry(dirfd(dir), entry->d_name, entry->d_type, raw);
#else
    AddEntry(dirfd(dir), entry->d_name, DT_UNKNOWN, raw);
#endif
  }
  closedir(dir);
#endif
  return code;
}

int16_t HostStorage::Read(const std::string& hostPath, Listing& listing) {
  // O_NOFOLLOW: the path was built from entries that were directories, never
  // links; should one have turned into a link since, it is not followed.
  int fd = open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  ++opened_;
  if (fd < 0) {
    listing.code = ResultOfErrno(errno);
    return listing.code;
  }
  std::vector<HostEntry> raw;
  listing.code = ReadEntries(fd, raw);
  PresentListing(hostPath, raw, listing);
  return listing.code;
}

// Names are shown upper-cased (a to z only) and otherwise as they stand. A
// name that a DOS path cannot carry, or that would show as the name of an
// entry earlier in host order (an upper-case twin), is shown as an alias: up
// to six of its plain characters, "~" and the lowest number that no other
// entry of the directory shows. Everything is decided in sorted host order,
// so the same directory contents always give the same aliases.
void HostStorage::PresentListing(const std::string& hostPath, std::vector<HostEntry>& raw,
                                 Listing& listing) {
  std::sort(raw.begin(), raw.end(),
            [](const HostEntry& a, const HostEntry& b) { return a.host < b.host; });
  const bool mayHoldSystem = systemParents_.count(hostPath) != 0;
  std::unordered_set<std::string> shown;
  std::vector<bool> needsAlias(raw.size(), false);
  for (size_t i = 0; i < raw.size(); ++i) {
    HostEntry& entry = raw[i];
    entry.attribute = entry.directory ? kDirectory : kArchive;
    if (entry.host[0] == '.') entry.attribute |= kHidden;
    if (mayHoldSystem && systemPoints_.count(JoinHost(hostPath, entry.host)) != 0) {
      entry.attribute |= kSystem;
    }
    std::string upper = UpperAscii(entry.host);
    if (PathCanCarry(entry.host) && shown.insert(upper).second) {
      entry.presented = std::move(upper);
    } else {
      needsAlias[i] = true;
    }
  }
  std::unordered_map<std::string, int> lastNumber;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (!needsAlias[i]) continue;
    std::string base = AliasBase(UpperAscii(raw[i].host));
    int& number = lastNumber[base];
    std::string alias;
    do {
      alias = base + "~" + std::to_string(++number);
    } while (shown.count(alias) != 0);
    shown.insert(alias);
    raw[i].presented = std::move(alias);
  }
  // The entries go into presented order; the aliased ones are also kept by
  // their position there, in host order, for the lookup by host name.
  std::vector<uint32_t> order(raw.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&raw](uint32_t a, uint32_t b) { return raw[a].presented < raw[b].presented; });
  std::vector<uint32_t> positionOf(raw.size());
  listing.entries.clear();
  listing.entries.reserve(raw.size());
  for (uint32_t i = 0; i < order.size(); ++i) {
    positionOf[order[i]] = i;
    listing.entries.push_back(std::move(raw[order[i]]));
  }
  listing.aliased.clear();
  for (uint32_t i = 0; i < needsAlias.size(); ++i) {
    if (needsAlias[i]) listing.aliased.push_back(positionOf[i]);
  }
}

const Listing& HostStorage::Store(const std::string& hostPath, const std::string& key,
                                  Listing&& listing) {
  // Every subdirectory shown is now resolvable by its presented path.
  for (const HostEntry& entry : listing.entries) {
    if (entry.directory) Remember(ChildKey(key, entry.presented), JoinHost(hostPath, entry.host));
  }
  auto found = byPath_.find(hostPath);
  if (found != byPath_.end()) {
    found->second->second = std::move(listing);
    listings_.splice(listings_.begin(), listings_, found->second);
    return found->second->second;
  }
  listings_.emplace_front(hostPath, std::move(listing));
  byPath_[hostPath] = listings_.begin();
  if (listings_.size() > kListingsKept) {
    byPath_.erase(listings_.back().first);
    listings_.pop_back();
  }
  return listings_.front().second;
}

const Listing& HostStorage::Cached(const std::string& hostPath, const std::string& key) {
  auto found = byPath_.find(hostPath);
  if (found != byPath_.end()) {
    listings_.splice(listings_.begin(), listings_, found->second);
    return found->second->second;
  }
  Listing listing;
  Read(hostPath, listing);
  return Store(hostPath, key, std::move(listing));
}

// The entry that `typed` names: the one shown under that name, else the first
// in host order whose own name is `typed` in some case (only an aliased entry
// can be that, as every other entry is shown as its name upper-cased).
const HostEntry* HostStorage::Match(const Listing& listing, std::string_view typed) {
  std::string upper = UpperAscii(typed);
  auto at = std::lower_bound(
      listing.entries.begin(), listing.entries.end(), upper,
      [](const HostEntry& entry, const std::string& name) { return entry.presented < name; });
  if (at != listing.entries.end() && at->presented == upper) return &*at;
  for (uint32_t index : listing.aliased) {
    if (UpperAscii(listing.entries[index].host) == upper) return &listing.entries[index];
  }
  return nullptr;
}

bool HostStorage::Resolved(const std::string& key, std::string& hostPath) {
  for (auto* map : {&pinned_, &young_, &old_}) {
    auto found = map->find(key);
    if (found != map->end()) {
      hostPath = found->second;
      if (map == &old_) Remember(key, hostPath);
      return true;
    }
  }
  return false;
}

void HostStorage::Remember(const std::string& key, const std::string& hostPath) {
  if (young_.size() >= kResolvedPerGeneration) {
    old_ = std::move(young_);
    young_.clear();
  }
  young_[key] = hostPath;
}

int16_t HostStorage::Resolve(int drive, const storage::Components& dir, std::string& hostPath) {
  if (Root(drive).empty()) return kInvalidDrive;
  // Start from the deepest directory of the path that is already known.
  size_t known = dir.size();
  std::string key = KeyOf(drive, dir, known);
  while (known > 0 && !Resolved(key, hostPath)) {
    --known;
    key.resize(key.size() - dir[known].size() - 1);
  }
  if (known == 0) hostPath = Root(drive);
  for (size_t i = known; i < dir.size(); ++i) {
    const Listing& listing = Cached(hostPath, key);
    const HostEntry* entry = Match(listing, dir[i]);
    if (entry == nullptr || !entry->directory) {
      return IsCritical(listing.code) ? listing.code : kPathNotFound;
    }
    hostPath = JoinHost(hostPath, entry->host);
    key = ChildKey(key, entry->presented);
    Remember(key, hostPath);
  }
  return 0;
}

int16_t HostStorage::Lookup(int drive, const storage::Components& dir, std::string_view typed,
                            std::string& presented, bool& isDirectory) {
  if (Root(drive).empty()) return kInvalidDrive;
  if (typed.empty()) return kPathNotFound;
  std::string key = KeyOf(drive, dir, dir.size());
  std::string hostPath;
  // A subdirectory shown under exactly this name needs no listing.
  std::string upper = UpperAscii(typed);
  if (Resolved(ChildKey(key, upper), hostPath)) {
    presented = upper;
    isDirectory = true;
    return 0;
  }
  int16_t code = Resolve(drive, dir, hostPath);
  if (code != 0) return code;
  const Listing& listing = Cached(hostPath, key);
  const HostEntry* entry = Match(listing, typed);
  if (entry == nullptr) return IsCritical(listing.code) ? listing.code : kPathNotFound;
  presented = entry->presented;
  isDirectory = entry->directory;
  return 0;
}

int16_t HostStorage::List(int drive, const storage::Components& dir,
                          std::vector<storage::Entry>& out) {
  out.clear();
  std::string hostPath;
  int16_t code = Resolve(drive, dir, hostPath);
  if (code != 0) return code;
  Listing listing;
  Read(hostPath, listing);
  const Listing& stored = Store(hostPath, KeyOf(drive, dir, dir.size()), std::move(listing));
  out.reserve(stored.entries.size());
  for (const HostEntry& entry : stored.entries) {
    out.push_back(storage::Entry{entry.presented, entry.attribute});
  }
  return stored.code;
}

bool HostStorage::Present(int drive, const std::vector<std::string>& hostNames,
                          storage::Components& out) {
  out.clear();
  std::string hostPath = Root(drive);
  if (hostPath.empty()) return false;
  std::string key = KeyOf(drive, out, 0);
  for (const std::string& name : hostNames) {
    const Listing& listing = Cached(hostPath, key);
    const HostEntry* entry = nullptr;
    for (const HostEntry& candidate : listing.entries) {
      if (candidate.host == name) entry = &candidate;
    }
    std::string childPath = JoinHost(hostPath, name);
    std::string presented;
    if (entry != nullptr) {
      if (!entry->directory) return false;
      presented = entry->presented;
    } else {
      // A parent that may be passed through but not read (mode --x): the
      // name is shown as it would be, and kept, since no listing will ever
      // name it again.
      struct stat st;
      if (lstat(childPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
      presented = PathCanCarry(name) ? UpperAscii(name) : AliasBase(UpperAscii(name)) + "~1";
    }
    key = ChildKey(key, presented);
    pinned_[key] = childPath;
    hostPath = childPath;
    out.push_back(presented);
  }
  return true;
}

void HostStorage::Forget() {
  listings_.clear();
  byPath_.clear();
  young_.clear();
  old_.clear();
  pinned_.clear();
}

HostStorage& Storage() {
  static HostStorage instance;
  return instance;
}

}  // namespace

namespace storage {

bool HasDrive(int drive) { return !Storage().Root(drive).empty(); }

int16_t Lookup(int drive, const Components& dir, std::string_view typed, std::string& presented,
               bool& isDirectory) {
  return Storage().Lookup(drive, dir, typed, presented, isDirectory);
}

int16_t List(int drive, const Components& dir, std::vector<Entry>& entries) {
  return Storage().List(drive, dir, entries);
}

}  // namespace storage

namespace host_storage {

bool ConfigureDrives(const char* spec, std::string& error) {
  return Storage().Configure(spec, error);
}

std::string DriveRoot(int drive) { return Storage().Root(drive); }

int DriveHolding(const std::string& hostPath, std::vector<std::string>& rest) {
  return Storage().Holding(hostPath, rest);
}

bool PresentChain(int drive, const std::vector<std::string>& hostNames,
                  storage::Components& presented) {
  return Storage().Present(drive, hostNames, presented);
}

bool HostPath(int drive, const storage::Components& dir, std::string& hostPath) {
  return Storage().Resolve(drive, dir, hostPath) == 0;
}

void ForgetListings() { Storage().Forget(); }

uint64_t DirectoriesOpened() { return Storage().Opened(); }

}  // namespace host_storage
