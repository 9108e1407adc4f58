// The POSIX host's directories as the emulated machine's drives.
//
// A host directory is read once per List (host_listing.h). What the machine
// resolves on its way to a listing is answered from what is already known,
// so that no directory is read again for it:
//   - the walk's expectation (read_ahead.h): the directory the walk asks for
//     next, with its host path, so that its request needs no lookup at all
//     (ExpectWalkListing), nor do its ancestors;
//   - the last directory listed, with its listing: a match the walk finds
//     there, and the way to it, resolve from it;
//   - the start-up's own chain, kept whatever happens to the rest;
//   - a few recent listings by host path, for anything else.
// Within one run the host is taken to stand still; List always reads afresh,
// or takes what was read ahead for it.
//
// Measured on a 50,000-directory tree, warm: resolving each request of the
// walk name by name, each name a hash lookup by its whole presented path,
// cost 16,500 instructions a directory, and remembering the host path of
// every subdirectory shown took q's peak memory to 21 MiB. A request the
// expectation vouches for costs 1,600 (making and comparing its path), a
// waiting directory 16 bytes and its name, and q's peak is 8 MiB.
#include "host_storage.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <list>
#include <unordered_map>

#include "core/seam/low_level.h"
#include "host_listing.h"
#include "host_names.h"
#include "read_ahead.h"
#include "system_mounts.h"

namespace {

using dos::IsCriticalResult;
using host_listing::Item;
using host_listing::JoinHost;
using host_listing::Listing;
using read_ahead::Place;

constexpr int16_t kPathNotFound = dos::ErrorResult(dos::kPathNotFound);
constexpr int16_t kAccessDenied = dos::ErrorResult(dos::kAccessDenied);
constexpr int16_t kInvalidDrive = dos::ErrorResult(dos::kInvalidDrive);

constexpr size_t kListingsKept = 64;
// A walk's listing of at least this many entries is kept aside when the
// next replaces it (see KeepWide).
constexpr size_t kWideListing = 4096;

inline char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameUpper(std::string_view typed, std::string_view presented) {
  for (unsigned char c : typed) {
    if (c >= 0x80) return host_names::Fold(typed) == presented;
  }
  if (typed.size() != presented.size()) return false;
  for (size_t i = 0; i < typed.size(); ++i) {
    if (Upper(typed[i]) != presented[i]) return false;
  }
  return true;
}

size_t Depth(const Place& place) {
  if (place.presented.empty()) return 0;
  size_t depth = 1;
  for (char c : place.presented) depth += c == '\\';
  return depth;
}

// The presented name of component `index` of a place that has it.
std::string_view Component(const Place& place, size_t index) {
  size_t at = 0;
  for (size_t i = 0; i < index; ++i) at = place.presented.find('\\', at) + 1;
  const size_t end = place.presented.find('\\', at);
  return std::string_view(place.presented)
      .substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// How many leading components of `dir` are those of the place.
size_t CommonPrefix(const Place& place, const storage::Components& dir) {
  const std::string& presented = place.presented;
  size_t at = presented.empty() ? std::string::npos : 0;
  for (size_t i = 0; i < dir.size(); ++i) {
    if (at == std::string::npos) return i;
    const std::string& name = dir[i];
    const size_t end = at + name.size();
    if (end > presented.size() || presented.compare(at, name.size(), name) != 0) return i;
    if (end != presented.size() && presented[end] != '\\') return i;
    at = end == presented.size() ? std::string::npos : end + 1;
  }
  return dir.size();
}

// The host path of the place's first `count` components.
std::string HostPrefix(const Place& place, size_t count) {
  const std::string& host = place.host;
  size_t end = place.rootLength;
  for (size_t i = 0; i < count; ++i) {
    const size_t start = i == 0 && host[end - 1] == '/' ? end : end + 1;
    end = host.find('/', start);
    if (end == std::string::npos) end = host.size();
  }
  return host.substr(0, end);
}

// A directory that may be passed through but not read (mode --x) gives no
// listing to match a name in, yet a name in it can still be reached, as cd
// reaches it: by the name itself, which needs only the right to pass. The
// tail came upper-cased, so the name is tried as it stands and in lower case.
// A link is no directory here, as in a listing. True with the host name and
// the presented name of the entry found.
bool PassThrough(const std::string& dirPath, std::string_view typed, std::string& host,
                 std::string& presented, bool& isDirectory) {
  if (typed.empty() || typed.find('/') != std::string_view::npos) return false;
  std::string lower(typed);
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  for (const std::string& name : {std::string(typed), lower}) {
    if (name == "." || name == "..") return false;
    struct stat st;
    if (lstat(JoinHost(dirPath, name).c_str(), &st) != 0) continue;
    host = name;
    isDirectory = S_ISDIR(st.st_mode);
    presented = host_listing::PathCanCarry(name)
                    ? host_names::Fold(name)
                    : host_listing::AliasBase(host_names::Fold(name)) + "~1";
    return true;
  }
  return false;
}

// Whether a listing failed for a reason that a name may still get past: a
// directory that may be passed through but not read (mode --x). A link to a
// directory, whose listing is refused so that no walk goes through it, is
// not one.
bool Unreadable(const Listing& listing) { return listing.code == kAccessDenied; }

class HostStorage {
 public:
  HostStorage() : walk_(system_) {}
  bool Configure(const char* spec, std::string& error);
  void UseMountTable(std::string text) {
    mountTable_ = std::move(text);
    mountsRead_ = true;
  }
  const std::string& Root(int drive) const {
    static const std::string kNone;
    return drive >= 1 && drive <= 26 ? roots_[drive - 1] : kNone;
  }
  std::string Spelled(const std::string& hostPath) const {
    std::vector<std::string> rest;
    const int drive = Holding(hostPath, rest);
    if (drive == 0) return hostPath;
    const std::string& root = roots_[drive - 1];
    const std::string& given = spelled_[drive - 1];
    if (given == root) return hostPath;
    return root == "/" ? (hostPath == "/" ? given : given + hostPath)
                       : given + hostPath.substr(root.size());
  }
  int Holding(const std::string& hostPath, std::vector<std::string>& rest) const;
  bool Present(int drive, const std::vector<std::string>& hostNames, storage::Components& out);
  int16_t Resolve(int drive, const storage::Components& dir, std::string& hostPath,
                  std::string* presentedPath = nullptr,
                  held_directories::Identity* identity = nullptr, bool followLinks = false);
  int16_t Lookup(int drive, const storage::Components& dir, std::string_view typed,
                 std::string& presented, bool& isDirectory);
  int16_t List(int drive, const storage::Components& dir, std::vector<storage::Entry>& out);
  int16_t ListVouched(int drive, std::vector<storage::Entry>& out);
  bool ExpectWalk(int drive, std::string_view path);
  void Queued(int drive, std::string_view parent, std::string_view name);
  void QueuedPlace(int drive, std::string_view path);
  void Waits(int drive, std::string_view parent, std::string_view name);
  void Entered(int drive, const storage::Components& dir) {
    if (drive >= 1 && drive <= 26) current_[drive - 1] = dir;
  }
  void Outer(int& drive, storage::Components& dir);
  int StepsToRoot(int drive, const storage::Components& dir, int to);
  void WalkAsOneTree(bool on) { oneTree_ = on; }
  void Forget();
  void Record(bool on) {
    walk_.Record(on);
    recording_ = on;
    listed_.clear();
    queued_.clear();
  }
  std::vector<std::string> ReadAhead() { return walk_.Recorded(); }
  std::vector<std::string> Listed() {
    std::vector<std::string> out;
    out.swap(listed_);
    return out;
  }
  std::vector<std::string> QueuedRecord() {
    std::vector<std::string> out;
    out.swap(queued_);
    return out;
  }

 private:
  const Listing& Cached(const std::string& hostPath);
  const Item* QueuedItem(int drive, std::string_view parent, std::string_view name);
  void KeepWide();
  int16_t Listed(int drive, bool belowRoot, std::vector<storage::Entry>& out);
  bool FromPlace(const Place& place, const Listing* listing, int drive,
                 const storage::Components& dir, std::string_view typed, std::string& presented,
                 bool& isDirectory, int16_t& code) const;

  // Whether the first `count` components of `dir` lead to the current
  // directory of `drive`, or are it.
  bool OnTheWay(int drive, const storage::Components& dir, size_t count) const {
    const storage::Components& way = current_[drive - 1];
    return count <= way.size() && std::equal(dir.begin(), dir.begin() + count, way.begin());
  }

  // Whether `hostPath` is the root of a drive other than `drive`.
  bool OtherDrivesRoot(int drive, const std::string& hostPath) const;

  // Whether the root of `drive` lies within another drive's tree, or is
  // also the root of a drive of a lower letter.
  bool WithinAnother(int drive) const;

  std::string roots_[26];
  std::string spelled_[26];  // each root as the person gave it
  bool oneTree_ = false;    // the walk goes through the drives as one tree
  bool walkAsked_ = false;  // the next List is a walk's
  bool walkBegun_ = false;  // a walk has asked for a listing this run
  storage::Components current_[26];  // the machine's current directories: the person's way
  // The expectation vouched for the walk's request that the next List
  // serves: it is taken without matching the request a second time.
  bool walkVouched_ = false;
  host_listing::SystemPoints system_;
  bool mountsRead_ = false;
  std::string mountTable_;  // read once; a test may give its own
  host_listing::Reader reader_;
  read_ahead::Walk walk_;
  Place last_;  // the last directory listed, and its listing
  Listing lastListing_;
  std::string wideHost_;  // the last wide listing kept aside, and where it is
  Listing wideListing_;
  uint64_t listingsMade_ = 0;  // number of lastListing_
  size_t queuedFrom_ = 0;      // where in lastListing_ the next queued name is looked for
  // The directories the walk set aside, by drive letter and presented path.
  std::unordered_map<std::string, Place> waiting_;
  bool recording_ = false;
  std::vector<std::string> listed_;
  std::vector<std::string> queued_;
  std::vector<Place> chains_;                            // the start-up's
  std::list<std::pair<std::string, Listing>> listings_;  // most recent first
  std::unordered_map<std::string, std::list<std::pair<std::string, Listing>>::iterator> byPath_;
};

// Without Q_DRIVES the person's own tree is searched before the system's:
// C is $HOME and D is /, or C alone is / when there is no home to speak of.
std::vector<std::pair<char, std::string>> DefaultDrives() {
  const char* home = getenv("HOME");
  char* real = home != nullptr && home[0] != '\0' ? realpath(home, nullptr) : nullptr;
  std::string root = real != nullptr ? real : "/";
  free(real);
  struct stat st;
  if (root == "/" || stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {{'C', "/"}};
  return {{'C', home}, {'D', "/"}};
}

// A root as given, when it is an absolute path with no "." or ".." or
// empty component (cd would name the same place by it); else `real`.
std::string Spelling(const std::string& given, const std::string& real) {
  std::string text = given;
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  if (text.empty() || text[0] != '/') return real;
  const std::string padded = text + "/";
  if (padded.find("//") != std::string::npos || padded.find("/./") != std::string::npos ||
      padded.find("/../") != std::string::npos) {
    return real;
  }
  return text;
}

bool HostStorage::Configure(const char* spec, std::string& error) {
  std::string roots[26];
  std::string spelled[26];
  std::vector<std::pair<char, std::string>> entries;
  const std::string text = spec != nullptr ? spec : "";
  size_t start = 0;
  while (start < text.size()) {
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
    entries.emplace_back(letter, entry.substr(2));
  }
  if (text.empty()) entries = DefaultDrives();
  for (const auto& [letter, given] : entries) {
    if (!roots[letter - 'A'].empty()) {
      error = "Q_DRIVES: drive " + std::string(1, letter) + " is given twice";
      return false;
    }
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
    spelled[letter - 'A'] = Spelling(given, root);
  }
  for (int i = 0; i < 26; ++i) {
    roots_[i] = roots[i];
    spelled_[i] = spelled[i];
  }
  // One look at the mount table, at start.
  if (!mountsRead_) {
    mountTable_ = system_mounts::MountTableOfThisProcess();
    mountsRead_ = true;
  }
  // The threads that read ahead read the mount facts: they end first.
  Forget();
  std::vector<std::string> rootList;
  for (const std::string& root : roots_) {
    if (!root.empty()) rootList.push_back(root);
  }
  system_.Set(system_mounts::PassedOverPoints(mountTable_, rootList));
  held_directories::SetRoots(rootList);
  walk_.SetWorkers(read_ahead::WorkersWanted());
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

const Listing& HostStorage::Cached(const std::string& hostPath) {
  if (!wideHost_.empty() && hostPath == wideHost_) return wideListing_;
  auto found = byPath_.find(hostPath);
  if (found != byPath_.end()) {
    listings_.splice(listings_.begin(), listings_, found->second);
    return found->second->second;
  }
  listings_.emplace_front(hostPath, Listing());
  byPath_[hostPath] = listings_.begin();
  reader_.Read(hostPath, system_, listings_.front().second);
  if (listings_.size() > kListingsKept) {
    byPath_.erase(listings_.back().first);
    listings_.pop_back();
  }
  return listings_.front().second;
}

// A match is taken at the end of its level, when the walk has listed other
// directories since its parent: where that parent is wide, reading and
// sorting it again took as long as the walk to it. The last wide listing
// stays, in place of the one before, whose buffers the next listing reuses.
void HostStorage::KeepWide() {
  if (lastListing_.items.size() < kWideListing || last_.host.empty()) return;
  std::swap(wideListing_, lastListing_);
  wideHost_ = last_.host;
}

// Answers a lookup from a known place: a name on the place's own path, or,
// given its listing, any name in the place itself. False when the place
// cannot tell.
bool HostStorage::FromPlace(const Place& place, const Listing* listing, int drive,
                            const storage::Components& dir, std::string_view typed,
                            std::string& presented, bool& isDirectory, int16_t& code) const {
  if (place.drive != drive) return false;
  const size_t depth = Depth(place);
  if (dir.size() > depth || CommonPrefix(place, dir) != dir.size()) return false;
  if (dir.size() < depth) {
    const std::string_view next = Component(place, dir.size());
    if (!SameUpper(typed, next)) return false;
    presented.assign(next);
    isDirectory = true;
    code = 0;
    return true;
  }
  if (listing == nullptr) return false;
  const Item* entry = listing->Match(typed);
  if (entry == nullptr) {
    if (Unreadable(*listing)) return false;  // the name may still be passed to
    code = IsCriticalResult(listing->code) ? listing->code : kPathNotFound;
    return true;
  }
  presented.assign(listing->Presented(*entry));
  isDirectory = Listing::IsDirectory(*entry);
  code = 0;
  return true;
}

// A link on the person's way is followed: on a machine's current directory
// (where they stand, a path typed, a match entered), or anywhere with
// `followLinks`. Anything else, a walk's request above all, goes through
// none.
int16_t HostStorage::Resolve(int drive, const storage::Components& dir, std::string& hostPath,
                             std::string* presentedPath, held_directories::Identity* identity,
                             bool followLinks) {
  const std::string& root = Root(drive);
  if (root.empty()) return kInvalidDrive;
  // Start from the longest beginning of the path that a known place holds.
  const Place* from = nullptr;
  size_t known = 0;
  auto consider = [&](const Place* place) {
    if (place == nullptr || place->drive != drive) return;
    const size_t common = CommonPrefix(*place, dir);
    if (common > known) {
      known = common;
      from = place;
    }
  };
  consider(&last_);
  consider(walk_.Next());
  for (const Place& chain : chains_) consider(&chain);
  // The person's way: its last name is looked up in its parent's listing,
  // which says whether it is a link to follow. A place known by its path
  // does not say so (the names before it were taken the same way), except
  // the start-up's chain, the real path of where the process stood.
  const bool fromChain = from >= chains_.data() && from < chains_.data() + chains_.size();
  if ((followLinks || OnTheWay(drive, dir, dir.size())) && !dir.empty() && known == dir.size() &&
      !fromChain) {
    --known;
  }
  hostPath = from != nullptr ? HostPrefix(*from, known) : root;
  if (identity != nullptr) {
    *identity = from != nullptr && known == Depth(*from) ? from->identity
                                                         : held_directories::Identity();
  }
  if (presentedPath != nullptr) {
    presentedPath->clear();
    for (size_t i = 0; i < known; ++i) {
      if (i > 0) presentedPath->push_back('\\');
      presentedPath->append(dir[i]);
    }
  }
  const size_t lastDepth = Depth(last_);
  for (size_t i = known; i < dir.size(); ++i) {
    const bool inLast = last_.drive == drive && lastDepth == i && CommonPrefix(last_, dir) >= i;
    const Listing& listing = inLast ? lastListing_ : Cached(hostPath);
    const Item* entry = listing.Match(dir[i]);
    std::string host, presented;
    bool isDirectory = false;
    if (identity != nullptr) *identity = held_directories::Identity();
    if (entry != nullptr) {
      if (!Listing::IsDirectory(*entry)) return kPathNotFound;
      host = listing.Host(*entry);
      presented = listing.Presented(*entry);
      if (identity != nullptr) *identity = listing.IdentityOf(*entry);
      if (entry->link && (followLinks || OnTheWay(drive, dir, i + 1)) &&
          !reader_.Follow(JoinHost(hostPath, host), listing.IdentityOf(*entry))) {
        return kPathNotFound;
      }
    } else if (!Unreadable(listing) ||
               !PassThrough(hostPath, dir[i], host, presented, isDirectory) || !isDirectory) {
      return IsCriticalResult(listing.code) ? listing.code : kPathNotFound;
    }
    hostPath = JoinHost(hostPath, host);
    if (presentedPath != nullptr) {
      if (i > 0) presentedPath->push_back('\\');
      presentedPath->append(presented);
    }
  }
  return 0;
}

int16_t HostStorage::Lookup(int drive, const storage::Components& dir, std::string_view typed,
                            std::string& presented, bool& isDirectory) {
  walkVouched_ = false;
  if (Root(drive).empty()) return kInvalidDrive;
  if (typed.empty()) return kPathNotFound;
  int16_t code = 0;
  if (FromPlace(last_, &lastListing_, drive, dir, typed, presented, isDirectory, code)) {
    return code;
  }
  const Place* next = walk_.Next();
  if (next != nullptr &&
      FromPlace(*next, nullptr, drive, dir, typed, presented, isDirectory, code)) {
    return code;
  }
  for (const Place& chain : chains_) {
    if (FromPlace(chain, nullptr, drive, dir, typed, presented, isDirectory, code)) return code;
  }
  // A path the core resolves before any walk began is the person's own (a
  // path typed); once walks run, it may be a match the core looks at and
  // passes over, whose links are not the person's way.
  std::string hostPath;
  code = Resolve(drive, dir, hostPath, nullptr, nullptr, !walkBegun_);
  if (code != 0) return code;
  const Listing& listing = Cached(hostPath);
  const Item* entry = listing.Match(typed);
  if (entry == nullptr) {
    std::string host;
    if (Unreadable(listing) && PassThrough(hostPath, typed, host, presented, isDirectory)) return 0;
    return IsCriticalResult(listing.code) ? listing.code : kPathNotFound;
  }
  presented.assign(listing.Presented(*entry));
  isDirectory = Listing::IsDirectory(*entry);
  return 0;
}

int16_t HostStorage::List(int drive, const storage::Components& dir,
                          std::vector<storage::Entry>& out) {
  const bool vouched = walkVouched_;
  walkVouched_ = false;
  const std::string& root = Root(drive);
  if (root.empty()) {
    out.clear();
    return kInvalidDrive;
  }
  if (dir.empty() && walkAsked_ && walk_.Expect(drive, std::string_view())) {
    KeepWide();
    walk_.Take(reader_, lastListing_, last_);
  } else if (dir.empty()) {
    KeepWide();
    reader_.Read(root, system_, lastListing_);
    last_.drive = drive;
    last_.presented.clear();
    last_.host = root;
    last_.rootLength = root.size();
    last_.derived = true;
    last_.identity = held_directories::Identity();
    walk_.Begin(drive);
    waiting_.clear();
  } else if (vouched || walk_.Expect(drive, dir)) {
    KeepWide();
    walk_.Take(reader_, lastListing_, last_);
  } else {
    std::string hostPath;
    std::string presented;
    held_directories::Identity identity;
    const int16_t code = Resolve(drive, dir, hostPath, &presented, &identity, false);
    if (code != 0) {
      out.clear();
      return code;
    }
    KeepWide();
    // A walk lists no link it did not start in, followed once or not.
    if (walkAsked_ && !OnTheWay(drive, dir, dir.size())) {
      walk_.ReadForWalk(reader_, hostPath, lastListing_, &identity);
    } else {
      reader_.Read(hostPath, system_, lastListing_, &identity);
    }
    last_.drive = drive;
    last_.presented = std::move(presented);
    last_.host = std::move(hostPath);
    last_.rootLength = root.size();
    last_.derived = false;
    last_.identity = identity;
    // A walk's listing that no walk expected begins a walk of its own below
    // the root (one that widens outward from where the person stands): what
    // an abandoned walk still expected is forgotten, as at a root.
    if (walkAsked_) {
      walk_.Begin(drive);
      waiting_.clear();
    }
  }
  return Listed(drive, !dir.empty(), out);
}

int16_t HostStorage::ListVouched(int drive, std::vector<storage::Entry>& out) {
  const bool vouched = walkVouched_;
  walkVouched_ = false;
  if (!vouched || Root(drive).empty()) {
    out.clear();
    return kPathNotFound;
  }
  KeepWide();
  walk_.Take(reader_, lastListing_, last_);
  return Listed(drive, true, out);
}

// The directory just listed into lastListing_, as the machine takes it.
int16_t HostStorage::Listed(int drive, bool belowRoot, std::vector<storage::Entry>& out) {
  ++listingsMade_;
  queuedFrom_ = 0;
  if (recording_) listed_.push_back(last_.host);
  // Another drive's tree is that drive's walk to make: a walk that reaches
  // its root finds it empty, so that a drive within a drive (C at $HOME,
  // D at /) is never walked twice.
  const bool walk = walkAsked_;
  walkAsked_ = false;
  if (walk && belowRoot && !oneTree_ && OtherDrivesRoot(drive, last_.host)) {
    out.clear();
    return 0;
  }
  // The names stay in lastListing_, which lives until the next List.
  out.resize(lastListing_.items.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const Item& item = lastListing_.items[i];
    out[i].name = lastListing_.Presented(item);
    out[i].attribute = item.attribute;
  }
  return lastListing_.code;
}

bool HostStorage::OtherDrivesRoot(int drive, const std::string& hostPath) const {
  for (int other = 1; other <= 26; ++other) {
    const std::string& root = roots_[other - 1];
    if (other != drive && root.size() == hostPath.size() && root == hostPath) return true;
  }
  return false;
}

bool HostStorage::ExpectWalk(int drive, std::string_view path) {
  walkAsked_ = true;
  walkBegun_ = true;
  walkVouched_ = false;
  if (Root(drive).empty()) return false;
  if (path.empty()) return true;  // a root is always where it is
  if (!walk_.Expect(drive, path)) return false;
  walkVouched_ = true;
  // The walk below a root has begun: only now may threads read ahead.
  walk_.Engage();
  return true;
}

// The walk queues names of the directory it listed last, in the order the
// listing gave them, so each is looked for from where the one before was.
void HostStorage::Queued(int drive, std::string_view parent, std::string_view name) {
  if (recording_) {
    // What the core said, by the host path it names when it names the
    // directory listed last; anything else as the core said it.
    queued_.push_back(last_.drive == drive && last_.presented == parent
                          ? std::string(name)
                          : "?" + std::string(parent) + "\\" + std::string(name));
  }
  const Item* item = QueuedItem(drive, parent, name);
  if (item == nullptr) return;
  if (recording_) queued_.back() = JoinHost(last_.host, lastListing_.Host(*item));
  walk_.Queued(last_, listingsMade_, lastListing_.Host(*item), lastListing_.Presented(*item),
               lastListing_.IdentityOf(*item));
}

// The entry `name` of the directory listed last, looked for from where the
// one queued or set aside before it was.
const Item* HostStorage::QueuedItem(int drive, std::string_view parent, std::string_view name) {
  if (last_.drive != drive || last_.presented != parent) return nullptr;
  const std::vector<Item>& items = lastListing_.items;
  size_t at = queuedFrom_;
  while (at < items.size() && lastListing_.Presented(items[at]) != name) ++at;
  if (at == items.size()) {
    const Item* entry = lastListing_.Match(name);
    if (entry == nullptr) return nullptr;
    at = static_cast<size_t>(entry - items.data());
  }
  queuedFrom_ = at + 1;
  return &items[at];
}

// A directory set aside is named, host name and identity, from the listing
// that showed it, as a queued one is: when it is queued, levels later, its
// path needs no resolving.
void HostStorage::Waits(int drive, std::string_view parent, std::string_view name) {
  const Item* item = QueuedItem(drive, parent, name);
  if (item == nullptr) return;
  Place place{drive, std::string(parent), JoinHost(last_.host, lastListing_.Host(*item)),
              last_.rootLength, false, lastListing_.IdentityOf(*item)};
  if (!place.presented.empty()) place.presented += '\\';
  place.presented.append(name);
  std::string key(1, static_cast<char>('@' + drive));
  key += place.presented;
  waiting_[std::move(key)] = std::move(place);
}

// The parent of an ancestor the walk listed last is named from that one's
// host path; a root is where it is; anything else is resolved.
void HostStorage::QueuedPlace(int drive, std::string_view path) {
  const std::string& root = Root(drive);
  if (root.empty()) return;
  if (!waiting_.empty()) {
    std::string key(1, static_cast<char>('@' + drive));
    key.append(path);
    const auto set = waiting_.find(key);
    if (set != waiting_.end()) {
      if (recording_) queued_.push_back(set->second.host);
      walk_.QueuedPlace(set->second);
      waiting_.erase(set);
      return;
    }
  }
  Place place{drive, std::string(path), root, root.size(), false, {}};
  if (path.empty()) {
    place.derived = true;
  } else {
    storage::Components dir;
    size_t at = 0;
    while (at <= path.size()) {
      size_t end = path.find('\\', at);
      if (end == std::string_view::npos) end = path.size();
      dir.emplace_back(path.substr(at, end - at));
      at = end + 1;
    }
    if (last_.drive == drive && CommonPrefix(last_, dir) == dir.size()) {
      place.host = HostPrefix(last_, dir.size());
    } else if (Resolve(drive, dir, place.host) != 0) {
      return;
    }
  }
  if (recording_) queued_.push_back(place.host);
  walk_.QueuedPlace(place);
}

// A drive's root within another's is a directory of that one.
bool HostStorage::WithinAnother(int drive) const {
  const std::string& root = Root(drive);
  for (int other = 1; other <= 26; ++other) {
    const std::string& outer = roots_[other - 1];
    if (other == drive || outer.empty()) continue;
    if (outer == root) {
      if (other < drive) return true;
      continue;
    }
    if (root.compare(0, outer.size(), outer) == 0 &&
        (outer == "/" || root[outer.size()] == '/')) {
      return true;
    }
  }
  return false;
}

void HostStorage::Outer(int& drive, storage::Components& dir) {
  std::string hostPath;
  if (Resolve(drive, dir, hostPath) != 0) return;
  int outer = 0;
  for (int each = 1; each <= 26; ++each) {
    const std::string& root = Root(each);
    if (root.empty() || WithinAnother(each)) continue;
    if (hostPath.compare(0, root.size(), root) == 0 &&
        (root == "/" || hostPath.size() == root.size() || hostPath[root.size()] == '/')) {
      outer = each;
      break;
    }
  }
  if (outer == 0 || outer == drive) return;
  std::vector<std::string> rest;
  const std::string& root = Root(outer);
  for (size_t i = root.size(); i < hostPath.size();) {
    while (i < hostPath.size() && hostPath[i] == '/') ++i;
    const size_t start = i;
    while (i < hostPath.size() && hostPath[i] != '/') ++i;
    if (i > start) rest.push_back(hostPath.substr(start, i - start));
  }
  storage::Components presented;
  if (!Present(outer, rest, presented)) return;
  drive = outer;
  dir = std::move(presented);
}

// Steps up from the place to the deepest directory that holds the root
// too, then down to it, counted on host paths.
int HostStorage::StepsToRoot(int drive, const storage::Components& dir, int to) {
  const std::string& root = Root(to);
  if (to == drive || root.empty() || WithinAnother(to)) return -1;
  std::string hostPath;
  if (Resolve(drive, dir, hostPath) != 0) return -1;
  auto names = [](const std::string& path) {
    std::vector<std::string_view> out;
    for (size_t i = 0; i < path.size();) {
      while (i < path.size() && path[i] == '/') ++i;
      const size_t start = i;
      while (i < path.size() && path[i] != '/') ++i;
      if (i > start) out.emplace_back(path.data() + start, i - start);
    }
    return out;
  };
  const std::vector<std::string_view> from = names(hostPath);
  const std::vector<std::string_view> target = names(root);
  size_t common = 0;
  while (common < from.size() && common < target.size() && from[common] == target[common]) {
    ++common;
  }
  if (common == target.size()) return -1;  // above the place: on its own way up
  return static_cast<int>(from.size() + target.size() - 2 * common);
}

bool HostStorage::Present(int drive, const std::vector<std::string>& hostNames,
                          storage::Components& out) {
  out.clear();
  const std::string& root = Root(drive);
  if (root.empty()) return false;
  std::string hostPath = root;
  std::string presentedPath;
  for (const std::string& name : hostNames) {
    const Listing& listing = Cached(hostPath);
    const Item* entry = nullptr;
    for (const Item& candidate : listing.items) {
      if (listing.Host(candidate) == name) entry = &candidate;
    }
    std::string childPath = JoinHost(hostPath, name);
    std::string presented;
    if (entry != nullptr) {
      if (!Listing::IsDirectory(*entry)) return false;
      presented = listing.Presented(*entry);
    } else {
      // A parent that may be passed through but not read (mode --x): the
      // name is shown as it would be, and kept, since no listing will ever
      // name it again.
      struct stat st;
      if (lstat(childPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
      presented = host_listing::PathCanCarry(name)
                      ? host_names::Fold(name)
                      : host_listing::AliasBase(host_names::Fold(name)) + "~1";
    }
    if (!presentedPath.empty()) presentedPath.push_back('\\');
    presentedPath += presented;
    hostPath = std::move(childPath);
    out.push_back(std::move(presented));
  }
  chains_.push_back(Place{drive, presentedPath, hostPath, root.size(), false, {}});
  return true;
}

void HostStorage::Forget() {
  walkVouched_ = false;
  walkBegun_ = false;
  waiting_.clear();
  for (storage::Components& way : current_) way.clear();
  walk_.Stop();
  listings_.clear();
  byPath_.clear();
  chains_.clear();
  last_ = Place();
  lastListing_.Clear();
  wideHost_.clear();
  wideListing_.Clear();
  reader_.Forget();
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

bool ExpectWalkListing(int drive, std::string_view path) {
  return Storage().ExpectWalk(drive, path);
}

int16_t ListVouched(int drive, std::vector<Entry>& entries) {
  return Storage().ListVouched(drive, entries);
}

void WalkQueued(int drive, std::string_view parent, std::string_view name) {
  Storage().Queued(drive, parent, name);
}

void Entered(int drive, const Components& dir) { Storage().Entered(drive, dir); }

void WalkQueuedPlace(int drive, std::string_view path) { Storage().QueuedPlace(drive, path); }

void WalkWaits(int drive, std::string_view parent, std::string_view name) {
  Storage().Waits(drive, parent, name);
}

void OuterPlace(int& drive, Components& dir) { Storage().Outer(drive, dir); }

int StepsToRoot(int drive, const Components& dir, int to) {
  return Storage().StepsToRoot(drive, dir, to);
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

// Naming a directory (an offer, the hand-off) follows no link: an offered
// link is not a way the person has taken.
bool HostPath(int drive, const storage::Components& dir, std::string& hostPath) {
  return Storage().Resolve(drive, dir, hostPath) == 0;
}

std::string AsSpelled(const std::string& hostPath) { return Storage().Spelled(hostPath); }

bool StillThere(int drive, const storage::Components& dir) {
  std::string hostPath;
  held_directories::Identity identity;
  if (Storage().Resolve(drive, dir, hostPath, nullptr, &identity) != 0) return false;
  return held_directories::StillNames(hostPath, identity);
}

void ForgetListings() { Storage().Forget(); }

void WalkAsOneTree(bool on) { Storage().WalkAsOneTree(on); }

void UseMountTable(std::string mountinfo) { Storage().UseMountTable(std::move(mountinfo)); }

uint64_t DirectoriesOpened() { return host_listing::DirectoriesOpened(); }

void RecordWalk(bool on) { Storage().Record(on); }

std::vector<std::string> ReadAheadRecorded() { return Storage().ReadAhead(); }

std::vector<std::string> ListedRecorded() { return Storage().Listed(); }

std::vector<std::string> QueuedRecorded() { return Storage().QueuedRecord(); }

}  // namespace host_storage

// A character of a host name is a UTF-8 sequence where one stands. It sits
// with the names, below the machine, whose masks ask it.
uint16_t CharacterLength(const uint8_t* bytes, uint16_t length) {
  return static_cast<uint16_t>(host_names::CharacterLength(bytes, length));
}
