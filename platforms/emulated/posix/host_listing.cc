// Reading a host directory and presenting it as a DOS with long names would
// show it.
//
// Cost, measured on a 50,000-directory tree (210,000 entries, warm cache):
// the kernel's part (open, getdents64, close) is about 9 us a directory, the
// same for every walker; ours is 410 instructions an entry, where keeping a
// std::string per name, a hash set per listing and three sorts took 2,100.
// Names go into one arena per listing, which is reused; the sort is over
// 16-byte keys holding the first 8 presented bytes; the alias rules run only
// for a directory that needs an alias at all.
#include "host_listing.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <unordered_set>

#include "host_names.h"

namespace host_listing {
namespace {

constexpr int kAliasBaseLength = 6;
// 64 KiB takes a directory of about 2,000 entries in one read; every
// directory still needs a second read to learn that it has ended.
constexpr size_t kReadBytes = 64 * 1024;

std::atomic<uint64_t> opened{0};

bool AliasKeeps(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != 0 &&
         std::string_view("!#$%&'()-@^_`{}").find(static_cast<char>(c)) != std::string_view::npos;
}

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;

// Upper-cases `length` bytes of `from` into `to`, eight at a time, and tells
// (nonzero) whether any is a byte a DOS path cannot carry inside a name: a
// control character, DEL or "\" (see PathCanCarry). Both may be read and
// written up to 7 bytes past the end. A byte at a time this was 11
// instructions a byte, nearly half of what a listing cost us.
uint64_t UpperCopy(const char* from, size_t length, char* to, uint64_t& highs) {
  uint64_t bad = 0;
  highs = 0;
  for (size_t at = 0; at < length; at += 8) {
    uint64_t word;
    memcpy(&word, from + at, sizeof word);
    const uint64_t low7 = word & ~kHighs;   // each byte without its top bit
    const uint64_t ascii = ~word & kHighs;  // top bit set where the byte is ASCII
    // Top bit of each byte: at least 'a', above 'z', at least 32, 127, "\".
    const uint64_t fromA = low7 + kOnes * (0x80 - 'a');
    const uint64_t pastZ = low7 + kOnes * (0x80 - 'z' - 1);
    const uint64_t lower = (fromA & ~pastZ) & ascii;
    const uint64_t control = ~(low7 + kOnes * (0x80 - 32)) & ascii;
    const uint64_t del = (low7 + kOnes) & ascii;
    const uint64_t slash = word ^ (kOnes * '\\');
    const uint64_t isSlash = ~(((slash & ~kHighs) + ~kHighs) | slash) & kHighs;
    uint64_t flagged = control | del | isSlash;
    uint64_t high = word & kHighs;
    if (length - at < 8) {
      // Only the bytes of the name count.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      const uint64_t inName = ~(~uint64_t{0} << (8 * (length - at)));
#else
      const uint64_t inName = ~(~uint64_t{0} >> (8 * (length - at)));
#endif
      flagged &= inName;
      high &= inName;
    }
    bad |= flagged;
    highs |= high;
    const uint64_t upper = word - (lower >> 2);  // 0x80 >> 2 is the case bit
    memcpy(to + at, &upper, sizeof upper);
  }
  return bad;
}

// The bytes from `bytes` on must be readable for 8 bytes.
uint64_t PrefixOf(const char* bytes, size_t length) {
  uint64_t prefix;
  memcpy(&prefix, bytes, sizeof prefix);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  prefix = __builtin_bswap64(prefix);
#endif
  return length >= 8 ? prefix : prefix & ~(~uint64_t{0} >> (8 * length));
}

// Who follows the links: the kernel asks the same of the process's own
// user.
uid_t Follower() {
  static const uid_t user = geteuid();
  return user;
}

int CompareBytes(std::string_view a, std::string_view b) {
  const int order = memcmp(a.data(), b.data(), a.size() < b.size() ? a.size() : b.size());
  if (order != 0) return order;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

// Failures of the device or of the link to it are critical errors, as DOS's
// critical-error handler would have been called for them: 2 (drive not
// ready) for a medium, device or network share that is not there, 11 (read
// fault) for a read that failed, 12 (general failure) for a filesystem that
// reports itself damaged. The rest are ordinary DOS errors, 256 + n. (Some of
// these codes are Linux's own.)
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
      return dos::kDriveNotReady;
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE:
      return dos::kUnknownMedia;
#endif
    case EIO:
#ifdef EREMOTEIO
    case EREMOTEIO:
#endif
      return dos::kReadFault;
#ifdef EUCLEAN
    case EUCLEAN:
      return dos::kGeneralFailureOfDevice;
#endif
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return dos::ErrorResult(dos::kPathNotFound);
    case EMFILE:
    case ENFILE:
      return dos::ErrorResult(dos::kTooManyOpenFiles);
    case EACCES:
    case EPERM:
      return dos::ErrorResult(dos::kAccessDenied);
    case ENOMEM:
      return dos::ErrorResult(dos::kInsufficientMemory);
    default:
      return dos::ErrorResult(dos::kGeneralFailure);
  }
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
std::string AliasBase(std::string_view upper) {
  std::string base;
  for (unsigned char c : upper) {
    if (static_cast<int>(base.size()) == kAliasBaseLength) break;
    if (AliasKeeps(c)) base.push_back(static_cast<char>(c));
  }
  return base;
}

uint64_t DirectoriesOpened() { return opened.load(std::memory_order_relaxed); }

std::string JoinHost(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

void Listing::Clear() {
  arena.clear();
  items.clear();
  aliased.clear();
  code = 0;
}

const Item* Listing::Match(std::string_view typed) const {
  const std::string upper = host_names::Fold(typed);
  auto at = std::lower_bound(items.begin(), items.end(), upper,
                             [this](const Item& item, const std::string& name) {
                               return CompareBytes(Presented(item), name) < 0;
                             });
  if (at != items.end() && Presented(*at) == upper) return &*at;
  // Only an aliased entry can be named by its host name, as every other
  // entry is shown as that name upper-cased.
  for (uint32_t index : aliased) {
    if (host_names::Fold(Host(items[index])) == upper) return &items[index];
  }
  return nullptr;
}

void SystemPoints::Set(const std::vector<std::string>& points) {
  points_ = points;
  parents_.clear();
  for (const std::string& point : points) {
    const size_t slash = point.rfind('/');
    if (slash == std::string::npos) continue;
    std::string parent = slash == 0 ? "/" : point.substr(0, slash);
    if (std::find(parents_.begin(), parents_.end(), parent) == parents_.end()) {
      parents_.push_back(parent);
    }
  }
}

// A handful of points: a scan that compares lengths first is cheaper per
// directory than hashing the path.
bool SystemPoints::MayHold(std::string_view dir) const {
  for (const std::string& parent : parents_) {
    if (parent.size() == dir.size() && parent == dir) return true;
  }
  return false;
}

bool SystemPoints::Is(std::string_view dir, std::string_view name) const {
  const std::string path = JoinHost(dir, name);
  return std::find(points_.begin(), points_.end(), path) != points_.end();
}

Reader::Reader(bool holdsMany) : held_(holdsMany), buffer_(new char[kReadBytes]) {}

Reader::~Reader() = default;

// The directory is opened from the nearest directory this reader holds
// (held_directories.h), most often its parent, read a moment ago: one name
// to look up, where its whole path is eight or ten (a directory at depth 6
// below /tmp/x/tree), and no link is followed on the way.
int16_t Reader::Read(const std::string& hostPath, const SystemPoints& system, Listing& listing,
                     const held_directories::Identity* expected) {
  listing.Clear();
  raw_.clear();
  const int fd = held_.Open(hostPath);
  opened.fetch_add(1, std::memory_order_relaxed);
  if (fd < 0) {
    listing.code = ResultOfErrno(errno);
    return listing.code;
  }
  dotInode_ = 0;
  dotDotInode_ = 0;
  holdsGit_ = false;
  holdsTag_ = false;
  listing.code = ReadEntries(fd, listing);
  if (holdsTag_) holdsTag_ = work_trees::IsCacheTag(fd, "CACHEDIR.TAG");
  // Its own entry "." names the directory read: where that is the inode its
  // parent's listing gave, it is the one listed and on its parent's device,
  // and no stat is needed (one call a directory less, a quarter of the
  // calls of a walk). Otherwise the stat tells.
  if (expected != nullptr && expected->inode != 0 && dotInode_ == expected->inode) {
    listing.device = expected->device;
  } else {
    struct stat st;
    if (fstat(fd, &st) != 0 || (expected != nullptr && !held_directories::IsExpected(st, *expected))) {
      close(fd);
      listing.Clear();
      raw_.clear();
      listing.code = ResultOfErrno(ENOENT);
      return listing.code;
    }
    listing.device = static_cast<uint64_t>(st.st_dev);
  }
  // Only a directory with subdirectories is opened from.
  bool parent = false;
  for (const Raw& entry : raw_) parent |= entry.directory && !entry.link;
#ifdef __linux__
  if (parent) {
    held_.Keep(hostPath, fd);
  } else {
    close(fd);
  }
#else
  close(fd);
#endif
  place_ = work_trees::Enter(hostPath, listing.device, dotInode_, dotDotInode_, holdsGit_,
                             holdsTag_);
  Present(hostPath, system, listing);
  return listing.code;
}

void Reader::PresentNames(const std::string& hostPath, const std::vector<std::string>& names,
                          const SystemPoints& system, Listing& listing) {
  listing.Clear();
  raw_.clear();
  place_ = work_trees::Place{};
  for (const std::string& name : names) {
    const uint16_t length = static_cast<uint16_t>(name.size());
    raw_.push_back(Raw{static_cast<uint32_t>(listing.arena.size()), length, length, true, false, 0});
    listing.arena.append(name);
  }
  Present(hostPath, system, listing);
}

// Reads the entries of the open directory `fd` into the arena and raw_: the
// name, and whether the entry is a directory, from the entry's type, with a
// stat only where the filesystem does not give one or the entry is a link.
// `fd` stays open.
int16_t Reader::ReadEntries(int fd, Listing& listing) {
  int16_t code = 0;
  // Whether the directory is shared (sticky and world-writable, as /tmp),
  // and its owner: asked once, at its first link.
  int shared = -1;
  uid_t owner = 0;
  auto add = [this, fd, &listing, &shared, &owner](const char* name, unsigned char type,
                                                   uint64_t inode) {
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) {
      (name[1] == 0 ? dotInode_ : dotDotInode_) = inode;
      return;
    }
    holdsGit_ |= name[0] == '.' && strcmp(name, ".git") == 0;
    holdsTag_ |= name[0] == 'C' && strcmp(name, "CACHEDIR.TAG") == 0;
    bool directory = type == DT_DIR;
    bool link = type == DT_LNK;
    uid_t linkOwner = 0;
    bool ownerKnown = false;
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
      directory = S_ISDIR(st.st_mode);
      inode = static_cast<uint64_t>(st.st_ino);
      link = S_ISLNK(st.st_mode);
      linkOwner = st.st_uid;
      ownerKnown = true;
    }
    // A link to a directory is a directory to match and to enter, as cd
    // takes it; its listing is refused (held_directories.h), so no walk
    // goes through it. In a shared directory, a link that neither the
    // person nor the directory's owner made is one someone planted there
    // for others to follow: it is neither matched nor entered, as the
    // kernel's protected_symlinks refuses to follow it.
    if (link) {
      if (shared < 0) {
        struct stat st = {};
        shared = fstat(fd, &st) == 0 && (st.st_mode & S_ISVTX) != 0 && (st.st_mode & S_IWOTH) != 0;
        owner = st.st_uid;
      }
      bool planted = false;
      if (shared != 0) {
        struct stat st;
        if (!ownerKnown && fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
          linkOwner = st.st_uid;
          ownerKnown = true;
        }
        planted = !ownerKnown || (linkOwner != Follower() && linkOwner != owner);
      }
      struct stat st;
      directory = !planted && fstatat(fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
      inode = directory ? static_cast<uint64_t>(st.st_ino) : 0;
    }
    const size_t length = strlen(name);
    raw_.push_back(Raw{static_cast<uint32_t>(listing.arena.size()), static_cast<uint16_t>(length),
                       static_cast<uint16_t>(length), directory, link, inode});
    listing.arena.append(name, length);
  };
#ifdef __linux__
  // getdents64 itself: opendir first stats the directory to size its buffer,
  // one more call per directory; a walk with readdir was 9% slower here.
  for (;;) {
    const long got = syscall(SYS_getdents64, fd, buffer_.get(), kReadBytes);
    if (got <= 0) {
      if (got < 0) code = ResultOfErrno(errno);
      break;
    }
    for (long at = 0; at < got;) {
      // struct linux_dirent64: ino 8, off 8, reclen 2, type 1, name.
      const char* record = buffer_.get() + at;
      uint16_t length;
      memcpy(&length, record + 16, sizeof length);
      uint64_t inode;
      memcpy(&inode, record, sizeof inode);
      add(record + 19, static_cast<unsigned char>(record[18]), inode);
      at += length;
    }
  }
#else
  // The caller keeps `fd`: the stream reads a copy of it.
  const int copy = dup(fd);
  DIR* dir = copy >= 0 ? fdopendir(copy) : nullptr;
  if (dir == nullptr) {
    if (copy >= 0) close(copy);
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
    add(entry->d_name, entry->d_type, static_cast<uint64_t>(entry->d_ino));
#else
    add(entry->d_name, DT_UNKNOWN, static_cast<uint64_t>(entry->d_ino));
#endif
  }
  closedir(dir);
#endif
  return code;
}

// A subdirectory of a generated tree, or one its work tree ignores, is
// generated (work_trees.h).
uint8_t Reader::AttributeOf(const std::string& hostPath, const SystemPoints& system,
                            bool mayHoldSystem, std::string_view host, bool directory,
                            uint64_t inode) const {
  uint8_t attribute = directory ? kDirectory : kArchive;
  if (host[0] == '.') attribute |= kHidden;
  if (directory && (place_.kind == work_trees::Kind::kGenerated ||
                    (place_.kind == work_trees::Kind::kInside &&
                     work_trees::Ignored(place_, hostPath, host, inode)))) {
    attribute |= kGenerated;
  }
  if (mayHoldSystem && system.Is(hostPath, host)) attribute |= kSystem;
  return attribute;
}

// Names are shown upper-cased (a to z only) and otherwise as they stand. A
// name that a DOS path cannot carry, or that would show as the name of an
// entry earlier in host order (an upper-case twin), is shown as an alias (see
// PresentWithAliases). Most directories need none: their entries are sorted
// once, by the upper-cased names, and a twin shows up there as a neighbour.
void Reader::Present(const std::string& hostPath, const SystemPoints& system, Listing& listing) {
  const size_t count = raw_.size();
  std::string& arena = listing.arena;
  uppers_.resize(count);
  keys_.resize(count);
  // The upper-cased names go behind the host names, in one resize.
  const size_t hostBytes = arena.size();
  arena.resize(hostBytes * 2 + 16);
  char* upper = arena.data() + hostBytes;
  uint64_t bad = 0;
  folded_.clear();
  foldedBytes_.clear();
  for (size_t i = 0; i < count; ++i) {
    Raw& entry = raw_[i];
    const char* host = arena.data() + entry.name;
    bad |= (host[0] == ' ') | (host[entry.length - 1] == ' ');
    uint64_t highs;
    bad |= UpperCopy(host, entry.length, upper, highs);
    uppers_[i] = static_cast<uint32_t>(upper - arena.data());
    keys_[i] = Key{PrefixOf(upper, entry.length), static_cast<uint32_t>(i)};
    upper += entry.length;
    // A name beyond ASCII is folded as text, apart: few names are.
    if (highs != 0) {
      const size_t before = foldedBytes_.size();
      host_names::AppendFolded(std::string_view(host, entry.length), foldedBytes_);
      folded_.push_back(static_cast<uint32_t>(i));
      entry.upperLength = static_cast<uint16_t>(foldedBytes_.size() - before);
    }
  }
  arena.resize(hostBytes * 2);
  if (!folded_.empty()) {
    size_t at = arena.size();
    arena.append(foldedBytes_);
    for (uint32_t i : folded_) {
      const size_t length = raw_[i].upperLength;
      uppers_[i] = static_cast<uint32_t>(at);
      char padded[8] = {};
      memcpy(padded, arena.data() + at, length < 8 ? length : 8);
      keys_[i].prefix = PrefixOf(padded, length);
      at += length;
    }
  }
  bool needsAlias = bad != 0;
  auto upperOf = [this, &arena](uint32_t i) {
    return std::string_view(arena.data() + uppers_[i], raw_[i].upperLength);
  };
  if (!needsAlias) {
    std::sort(keys_.begin(), keys_.end(), [&upperOf](const Key& a, const Key& b) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      return CompareBytes(upperOf(a.index), upperOf(b.index)) < 0;
    });
    for (size_t i = 1; i < count && !needsAlias; ++i) {
      needsAlias = keys_[i].prefix == keys_[i - 1].prefix &&
                   upperOf(keys_[i].index) == upperOf(keys_[i - 1].index);
    }
  }
  if (needsAlias) {
    PresentWithAliases(hostPath, system, listing);
    return;
  }
  const bool mayHoldSystem = system.MayHold(hostPath);
  listing.items.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const Raw& entry = raw_[keys_[i].index];
    Item& item = listing.items[i];
    item.host = entry.name;
    item.hostLength = entry.length;
    item.presented = uppers_[keys_[i].index];
    item.presentedLength = entry.upperLength;
    item.inode = entry.inode;
    item.link = entry.link;
    item.attribute =
        AttributeOf(hostPath, system, mayHoldSystem,
                    std::string_view(arena.data() + entry.name, entry.length), entry.directory,
                    entry.inode);
  }
}

// The alias of an entry: up to six of its plain characters, "~" and the
// lowest number that no other entry of the directory shows. Everything is
// decided in sorted host order, so the same directory contents always give
// the same aliases.
void Reader::PresentWithAliases(const std::string& hostPath, const SystemPoints& system,
                                Listing& listing) {
  const size_t count = raw_.size();
  std::string& arena = listing.arena;
  auto hostOf = [this, &arena](uint32_t i) {
    return std::string_view(arena.data() + raw_[i].name, raw_[i].length);
  };
  std::vector<uint32_t> hostOrder(count);
  for (uint32_t i = 0; i < count; ++i) hostOrder[i] = i;
  std::sort(hostOrder.begin(), hostOrder.end(),
            [&hostOf](uint32_t a, uint32_t b) { return CompareBytes(hostOf(a), hostOf(b)) < 0; });
  const bool mayHoldSystem = system.MayHold(hostPath);
  std::vector<std::string> presented(count);
  std::vector<bool> aliased(count, false);
  std::unordered_set<std::string> shown;
  for (uint32_t i : hostOrder) {
    std::string upper(arena.data() + uppers_[i], raw_[i].upperLength);
    if (PathCanCarry(hostOf(i)) && shown.insert(upper).second) {
      presented[i] = std::move(upper);
    } else {
      aliased[i] = true;
    }
  }
  std::unordered_map<std::string, int> lastNumber;
  for (uint32_t i : hostOrder) {
    if (!aliased[i]) continue;
    std::string base = AliasBase(std::string_view(arena.data() + uppers_[i], raw_[i].upperLength));
    int& number = lastNumber[base];
    std::string alias;
    do {
      alias = base + "~" + std::to_string(++number);
    } while (shown.count(alias) != 0);
    shown.insert(alias);
    presented[i] = std::move(alias);
  }
  // The entries go into presented order; the aliased ones are also kept by
  // their position there, in host order, for the lookup by host name.
  std::vector<uint32_t> order(count);
  for (uint32_t i = 0; i < count; ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&presented](uint32_t a, uint32_t b) { return presented[a] < presented[b]; });
  std::vector<uint32_t> positionOf(count);
  listing.items.resize(count);
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t i = order[k];
    positionOf[i] = k;
    Item& item = listing.items[k];
    item.host = raw_[i].name;
    item.hostLength = raw_[i].length;
    if (aliased[i]) {
      item.presented = static_cast<uint32_t>(arena.size());
      arena.append(presented[i]);
    } else {
      item.presented = uppers_[i];
    }
    item.presentedLength = static_cast<uint16_t>(presented[i].size());
    item.inode = raw_[i].inode;
    item.link = raw_[i].link;
    item.attribute =
        AttributeOf(hostPath, system, mayHoldSystem, hostOf(i), raw_[i].directory, raw_[i].inode);
  }
  for (uint32_t i : hostOrder) {
    if (aliased[i]) listing.aliased.push_back(positionOf[i]);
  }
}

}  // namespace host_listing
