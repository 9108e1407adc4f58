// Walk: the expected directories of a walk, and the threads that read them
// ahead.
#include "read_ahead.h"

#include <errno.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <new>
#include <optional>
#include <system_error>

#include "host_names.h"

namespace read_ahead {
namespace {

// Measured on a 50,000-directory tree, warm, four threads (the machine's own
// thread is then the bound, at about 0.2 s), as the window (read_ahead.h):
// the bytes of the listings read ahead of the head at most.
constexpr size_t kBufferBytes = 4u << 20;
// Idle threads are woken for this many directories at once: waking them for
// each one, a futex call a directory, was 20% slower.
constexpr uint64_t kRefill = 32;
// How far past the head a request is looked for (directories the walk
// passed over, their path too long for it).
constexpr size_t kSearchAhead = 256;
// A slot keeps no more than this of a large listing it held.
constexpr size_t kSlotKeepBytes = 16u << 10;
constexpr unsigned kMostWorkers = 64;
// Warm, on the 50,000-directory tree, two threads were 2.3 times slower
// than four and four about 1.3 times slower than eight; sixteen were about
// 1.25 times slower again, from contention. Cold, each read waits for the
// disk and more reads in flight pay: four threads took 1.28 s, eight
// 0.86 s, sixteen 0.70 s. So the walk starts with eight and goes to sixteen
// once more than a quarter of 64 directories it takes in a row had not been
// read by then.
constexpr unsigned kFirstWorkers = 8;
constexpr unsigned kGrownWorkers = 16;
constexpr unsigned kAddedWorkers = 8;
constexpr unsigned kTakesCounted = 64;
constexpr size_t kWorkerStackBytes = 256u << 10;
// The walk lists this many directories itself before threads start: a
// near hit (two levels below, say) lists a dozen or two, which threads only
// slow down (starting eight cost more than those listings took), while a
// walk that lists more gains from the threads at once.
constexpr unsigned kListedFirst = 32;
// A listing slower than this was read from the disk: warm, one takes about
// 10 us of the kernel's time, cold 100 us and more.
constexpr int64_t kSlowListingNanos = 60000;

int64_t Nanos() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

inline char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// How many leading bytes `a` and `b` share, eight compared at a time: a
// byte at a time this was half of what adding a parent cost.
size_t SharedPrefix(std::string_view a, std::string_view b) {
  const size_t most = std::min(a.size(), b.size());
  size_t at = 0;
  for (; at + 8 <= most; at += 8) {
    uint64_t x, y;
    memcpy(&x, a.data() + at, 8);
    memcpy(&y, b.data() + at, 8);
    if (x != y) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      return at + static_cast<size_t>(__builtin_ctzll(x ^ y)) / 8;
#else
      return at + static_cast<size_t>(__builtin_clzll(x ^ y)) / 8;
#endif
    }
  }
  while (at < most && a[at] == b[at]) ++at;
  return at;
}

bool IsUpperOf(std::string_view upper, std::string_view name) {
  if (upper.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (upper[i] != Upper(name[i])) return false;
  }
  return true;
}

bool SamePath(std::string_view presented, const storage::Components& dir) {
  size_t at = 0;
  for (size_t i = 0; i < dir.size(); ++i) {
    if (i > 0) {
      if (at >= presented.size() || presented[at] != '\\') return false;
      ++at;
    }
    const std::string& name = dir[i];
    if (presented.compare(at, name.size(), name) != 0) return false;
    at += name.size();
  }
  return at == presented.size();
}

std::string_view LastName(std::string_view path) {
  const size_t cut = path.rfind('\\');
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

unsigned CoresOfThisProcess() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return 1;
}

}  // namespace

Workers WorkersWanted() {
  const char* asked = getenv("Q_READAHEAD");
  if (asked != nullptr && strcmp(asked, "0") == 0) return Workers{};
  if (asked != nullptr && asked[0] != '\0') {
    char* end = nullptr;
    const unsigned long count = strtoul(asked, &end, 10);
    if (end != asked && *end == '\0' && count >= 2) {
      const unsigned threads = count < kMostWorkers ? static_cast<unsigned>(count) : kMostWorkers;
      return Workers{threads, threads, 0, false};
    }
  }
  // On two cores the machine's thread and one more share them: measured on
  // the 50,000-directory miss, warm, the one read-ahead thread made the walk
  // 1.36 times slower than none (the two wake each other for every refill).
  const unsigned cores = CoresOfThisProcess();
  if (cores <= 2) return Workers{kGrownWorkers, kGrownWorkers, kListedFirst, true};
  return Workers{std::min(cores - 1, kFirstWorkers), std::min(cores - 1, kGrownWorkers),
                 kListedFirst, false};
}

uint64_t Walk::Fifo::Add(std::string_view first, std::string_view second) {
  const size_t need = first.size() + second.size();
  if (chunks_.empty() || used_ + need > kChunk) {
    chunks_.push_back(spare_ != nullptr ? std::move(spare_)
                                        : std::unique_ptr<char[]>(new char[kChunk]));
    used_ = 0;
  }
  const uint64_t at = (firstChunk_ + chunks_.size() - 1) * kChunk + used_;
  char* to = chunks_.back().get() + used_;
  // An empty view may hold no pointer at all, which memcpy may not be given.
  if (!first.empty()) memcpy(to, first.data(), first.size());
  if (!second.empty()) memcpy(to + first.size(), second.data(), second.size());
  used_ += need;
  return at;
}

uint64_t Walk::Fifo::End() const {
  return chunks_.empty() ? firstChunk_ * kChunk
                         : (firstChunk_ + chunks_.size() - 1) * kChunk + used_;
}

void Walk::Fifo::ReleaseBefore(uint64_t offset) {
  while (!chunks_.empty() && firstChunk_ < offset / kChunk) {
    spare_ = std::move(chunks_.front());
    chunks_.pop_front();
    ++firstChunk_;
  }
  if (chunks_.empty()) used_ = 0;
}

void Walk::Fifo::Clear() {
  firstChunk_ += chunks_.size();
  if (!chunks_.empty()) spare_ = std::move(chunks_.back());
  chunks_.clear();
  used_ = 0;
}

// Only the machine's thread starts threads, and none has been started while
// workers_ is empty: until then nothing but this thread touches the
// expectation, and a walk with no threads (Q_READAHEAD=0) takes no lock at
// all: 2.3% fewer instructions in a one-thread walk of 50,000 directories
// (callgrind), where a lock was taken for every name queued.
std::unique_lock<std::mutex> Walk::Lock() {
  if (workers_.empty()) return std::unique_lock<std::mutex>();
  return std::unique_lock<std::mutex>(mutex_);
}

void Walk::Begin(int drive) {
  std::unique_lock<std::mutex> lock = Lock();
  Forget();
  drive_ = drive;
}

void Walk::Queued(const Place& parent, uint64_t listing, std::string_view host,
                  std::string_view shown, const held_directories::Identity& seen) {
  std::unique_lock<std::mutex> lock = Lock();
  if (drive_ == 0) return;
  if (parents_.empty() || listing != parentListing_) {
    // As below for the names; a presented path is never longer than a text.
    if (!paths_.Holds(parent.host.size() + parent.presented.size()) ||
        parent.presented.size() > UINT16_MAX) {
      parentListing_ = UINT64_MAX;
      return;
    }
    AddParent(parent, seen.device);
    parentListing_ = listing;
  }
  const bool aliased = !IsUpperOf(shown, host);
  // Past 4 GiB of names waiting the walk goes on unexpected, each directory
  // resolved and read as it is asked for.
  if (!names_.Holds(host.size() + (aliased ? shown.size() : 0))) return;
  Node node;
  node.bytes = static_cast<uint32_t>(names_.Add(host, aliased ? shown : std::string_view()));
  node.hostLength = static_cast<uint16_t>(host.size());
  node.inodeLow = static_cast<uint32_t>(seen.inode);
  node.inodeHigh = static_cast<uint32_t>(seen.inode >> 32);
  node.parent = static_cast<uint32_t>(firstParent_ + parents_.size() - 1);
  node.aliasLength = aliased ? static_cast<uint8_t>(shown.size()) : 0;
  nodes_.push_back(node);
  // Idle threads are woken once a refill's worth can be claimed; the rest
  // wake at the next take.
  if (idleWorkers_ > 0 && CanClaim()) {
    const uint64_t end = first_ + nodes_.size();
    if (std::min(end, first_ + kWindow) - claim_ == kRefill) workCv_.notify_all();
  }
}

void Walk::QueuedPlace(const Place& place) {
  std::unique_lock<std::mutex> lock = Lock();
  // The next names queued are of another parent, whichever listing they
  // come from.
  parentListing_ = UINT64_MAX;
  if (drive_ == 0 || !paths_.Holds(place.host.size() + place.presented.size()) ||
      place.presented.size() > UINT16_MAX) {
    return;
  }
  // Its own record's device and its inode are what is known of it, if
  // anything (0: nothing is checked).
  Node node;
  node.parent = static_cast<uint32_t>(AddParent(place, place.identity.device));
  node.bytes = static_cast<uint32_t>(names_.End());
  node.inodeLow = static_cast<uint32_t>(place.identity.inode);
  node.inodeHigh = static_cast<uint32_t>(place.identity.inode >> 32);
  node.hostLength = 0;
  node.aliasLength = 0;
  nodes_.push_back(node);
  if (idleWorkers_ > 0 && CanClaim()) workCv_.notify_all();
}

void Walk::Record(bool on) {
  std::unique_lock<std::mutex> lock(mutex_);
  recording_ = on;
  recorded_.clear();
}

std::vector<std::string> Walk::Recorded() {
  std::unique_lock<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  out.swap(recorded_);
  return out;
}

bool Walk::Expect(int drive, std::string_view path) {
  return Find(drive, LastName(path),
              [path](std::string_view presented) { return presented == path; });
}

bool Walk::Expect(int drive, const storage::Components& dir) {
  if (dir.empty()) return false;
  return Find(drive, dir.back(),
              [&dir](std::string_view presented) { return SamePath(presented, dir); });
}

template <typename Same>
bool Walk::Find(int drive, std::string_view last, const Same& same) {
  std::unique_lock<std::mutex> lock = Lock();
  if (nodes_.empty()) return false;
  if (HeadPlace().drive == drive && same(head_.presented)) return true;
  const size_t reach = std::min(kSearchAhead, nodes_.size() - 1);
  for (size_t k = 1; k <= reach; ++k) {
    const Node& node = nodes_[k];
    if (parents_[node.parent - firstParent_].drive != drive) continue;
    if (node.hostLength != 0 && ShownName(node, scratch_) != last) continue;
    PresentedOf(node, scratch_);
    if (!same(scratch_)) continue;
    for (size_t i = 0; i < k; ++i) DropFront();
    ReleaseUnused();
    return true;
  }
  return false;
}

void Walk::Engage() {
  if (begun_ || workersWanted_.first == 0) return;
  begun_ = true;
  readHere_ = 0;
  slowHere_ = 0;
  if (workersWanted_.after == 0) StartReadingAhead(workersWanted_.first);
}

void Walk::StartReadingAhead(unsigned count) {
  if (engaged_) return;
  engaged_ = true;
  std::unique_lock<std::mutex> lock(mutex_);
  slots_.resize(kWindow + workersWanted_.most);
  freeSlots_.clear();
  for (size_t i = slots_.size(); i > 0; --i) freeSlots_.push_back(static_cast<uint16_t>(i - 1));
  takes_ = 0;
  takesNotReady_ = 0;
  lock.unlock();
  StartWorkers(count);
}

void Walk::StartWorkers(unsigned count) {
  // The threads inherit a mask that blocks everything: a break or a stop
  // is then always taken by the machine's thread, where the program acts on
  // it.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
#ifdef __GLIBC__
  // Under a limit on the address space, each thread's own malloc arena
  // (glibc reserves 64 MiB of address space for one) would use it up before
  // the walk did: measured on /usr under ulimit -v 40000, the walk ran out
  // of memory with the threads and completed without them. There the
  // threads share the process's arena.
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    mallopt(M_ARENA_MAX, 1);
  }
#endif
  // A thread reads directories into the heap and needs little stack; the
  // default of 8 MB each, reserved whole, spent most of an address-space
  // limit of 40 MB (ulimit -v) on a few threads, so that the walk itself
  // ran out of memory there.
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) == 0) {
    if (pthread_attr_setstacksize(&attributes, kWorkerStackBytes) == 0) {
      pthread_setattr_default_np(&attributes);
    }
    pthread_attr_destroy(&attributes);
  }
  try {
    for (unsigned i = 0; i < count; ++i) workers_.emplace_back(&Walk::Work, this);
  } catch (const std::system_error&) {
    // No more threads to be had: the walk goes on with those it has, or
    // reads every directory itself.
    workersWanted_.most = static_cast<unsigned>(workers_.size());
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void Walk::Take(host_listing::Reader& reader, host_listing::Listing& listing, Place& place) {
  TakeOne(reader, listing, place);
  if (startNow_) {
    startNow_ = false;
    StartReadingAhead(workersWanted_.first);
  }
}

void Walk::TakeOne(host_listing::Reader& reader, host_listing::Listing& listing, Place& place) {
  std::unique_lock<std::mutex> lock = Lock();
  place = HeadPlace();
  const Node& head = nodes_.front();
  place.derived = parents_[head.parent - firstParent_].derived && head.aliasLength == 0;
  ++takes_;
  if (StateOf(first_) != kRead) ++takesNotReady_;
  if (StateOf(first_) == kReading) {
    // A thread reads it: its listing, or, should the thread run out of
    // memory, the directory given back.
    takerWaits_ = true;
    takeCv_.wait(lock, [this] { return StateOf(first_) != kReading; });
    takerWaits_ = false;
  }
  if (StateOf(first_) == kWaiting) {
    // Not claimed by any thread, or given back: read it here, at once.
    ClaimOf(first_).state = kReading;
    claim_ = std::max(claim_, first_ + 1);
    if (recording_) recorded_.push_back(place.host);
    if (lock.owns_lock()) lock.unlock();
    const bool counted = begun_ && !engaged_;
    const int64_t start = counted ? Nanos() : 0;
    ReadForWalk(reader, place.host, listing, &place.identity);
    if (counted) {
      ++readHere_;
      if (Nanos() - start > kSlowListingNanos) ++slowHere_;
      if (readHere_ >= workersWanted_.after) {
        // Where threads pay only on a slow disk, a walk whose listings
        // came quickly is looked at again after as many more.
        startNow_ = !workersWanted_.onlyWhenSlow || slowHere_ * 2 > readHere_;
        readHere_ = 0;
        slowHere_ = 0;
      }
    }
    if (lock.mutex() != nullptr) lock.lock();
  } else {
    Claimed& read = ClaimOf(first_);
    std::swap(listing, slots_[read.slot]);
    buffered_ -= listing.Bytes();
    FreeSlot(read.slot);
    read.state = kReading;  // its slot is free again
  }
  DropFront();
  ReleaseUnused();
  if (idleWorkers_ > 0 && CanClaim()) {
    const uint64_t end = first_ + nodes_.size();
    const uint64_t claimable = std::min(end, first_ + kWindow) - claim_;
    if (claimable >= kRefill || claim_ + claimable == end) workCv_.notify_all();
  }
  if (takes_ < kTakesCounted) return;
  const bool waiting = takesNotReady_ * 4 > takes_;
  takes_ = 0;
  takesNotReady_ = 0;
  if (lock.owns_lock()) lock.unlock();
  if (waiting && !starved_ && !workers_.empty() && workers_.size() < workersWanted_.most) {
    StartWorkers(
        std::min(kAddedWorkers, workersWanted_.most - static_cast<unsigned>(workers_.size())));
  }
}

void Walk::ReadForWalk(host_listing::Reader& reader, const std::string& path,
                       host_listing::Listing& listing,
                       const held_directories::Identity* expected) const {
  if (held_directories::IsFollowed(path)) {
    listing.Clear();
    listing.code = host_listing::ResultOfErrno(ELOOP);
    return;
  }
  reader.Read(path, system_, listing, expected);
}

const Place* Walk::Next() {
  std::unique_lock<std::mutex> lock = Lock();
  if (nodes_.empty()) return nullptr;
  return &HeadPlace();
}

void Walk::Stop() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    stop_ = true;
  }
  workCv_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  engaged_ = false;
  begun_ = false;
  startNow_ = false;
  std::unique_lock<std::mutex> lock(mutex_);
  stop_ = false;
  starved_ = false;
  Forget();
  slots_.clear();
  freeSlots_.clear();
  buffered_ = 0;
}

// Whether a worker may claim a directory now.
bool Walk::CanClaim() const {
  return !stop_ && !starved_ && claim_ < first_ + nodes_.size() && claim_ < first_ + kWindow &&
         !freeSlots_.empty() && buffered_ < kBufferBytes;
}

namespace {
thread_local bool inReadAheadThread = false;
}  // namespace

bool InReadAheadThread() { return inReadAheadThread; }

void Walk::Work() {
  inReadAheadThread = true;
  // A reader's buffer is the first memory a thread takes: one that finds
  // none stops reading ahead before it claims anything.
  std::optional<host_listing::Reader> made;
  try {
    made.emplace(false);
  } catch (const std::bad_alloc&) {
    std::unique_lock<std::mutex> lock(mutex_);
    starved_ = true;
    return;
  }
  host_listing::Reader& reader = *made;
  std::string path;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (!CanClaim()) {
      ++idleWorkers_;
      workCv_.wait(lock, [this] { return stop_ || CanClaim(); });
      --idleWorkers_;
    }
    if (stop_) return;
    const uint64_t number = claim_++;
    const Node& node = nodes_[number - first_];
    ClaimOf(number).state = kReading;
    const uint16_t slot = freeSlots_.back();
    freeSlots_.pop_back();
    const uint64_t generation = generation_;
    // The path, too, takes memory, and a thread that finds none must end
    // as below: an exception that left this function would end the process.
    bool read = true;
    const held_directories::Identity identity = IdentityOf(node);
    try {
      HostOf(node, claimParent_, path);
      if (recording_) recorded_.push_back(path);
    } catch (const std::bad_alloc&) {
      read = false;
    }
    if (read) {
      lock.unlock();
      try {
        ReadForWalk(reader, path, slots_[slot], &identity);
      } catch (const std::bad_alloc&) {
        read = false;
      }
      lock.lock();
    }
    if (!read) {
      // Out of memory: the directory goes back to the walk, which reads it
      // itself when it comes to it, and this thread ends, its buffers with it.
      starved_ = true;
      slots_[slot] = host_listing::Listing();
      FreeSlot(slot);
      if (generation == generation_ && number >= first_) ClaimOf(number).state = kWaiting;
      if (takerWaits_) takeCv_.notify_one();
      return;
    }
    if (generation != generation_ || number < first_) {
      FreeSlot(slot);  // passed over while it was read
      continue;
    }
    Claimed& done = ClaimOf(number);
    done.state = kRead;
    done.slot = slot;
    buffered_ += slots_[slot].Bytes();
    if (takerWaits_ && number == first_) takeCv_.notify_one();
  }
}

void Walk::Forget() {
  for (uint64_t number = first_; number < claim_ && number < first_ + nodes_.size(); ++number) {
    if (StateOf(number) == kRead) FreeSlot(ClaimOf(number).slot);
  }
  nodes_.clear();
  parents_.clear();
  firstParent_ = 0;
  parentListing_ = UINT64_MAX;
  firstParentHost_.clear();
  lastParentHost_.clear();
  headParent_.number = UINT64_MAX;
  claimParent_.number = UINT64_MAX;
  names_.Clear();
  paths_.Clear();
  ++generation_;
  headNumber_ = UINT64_MAX;
  parentShown_ = UINT64_MAX;
  claim_ = first_;
  buffered_ = 0;
  drive_ = 0;
}

uint64_t Walk::AddParent(const Place& place, uint64_t device) {
  const std::string_view host = place.host;
  const std::string_view presented = place.presented;
  const bool derived = place.derived;
  Parent parent;
  parent.device = device;
  parent.drive = static_cast<uint8_t>(place.drive);
  parent.rootLength = static_cast<uint32_t>(place.rootLength);
  size_t shared = 0;
  if (!parents_.empty()) {
    shared = SharedPrefix(host, lastParentHost_);
  } else {
    firstParentHost_.assign(host);
  }
  lastParentHost_.assign(host);
  parent.bytes = static_cast<uint32_t>(
      paths_.Add(host.substr(shared), derived ? std::string_view() : presented));
  parent.hostLength = static_cast<uint32_t>(host.size());
  parent.shared = static_cast<uint32_t>(shared);
  parent.presentedLength = derived ? 0 : static_cast<uint16_t>(presented.size());
  parent.derived = derived;
  parents_.push_back(parent);
  return firstParent_ + parents_.size() - 1;
}

void Walk::DropFront() {
  if (StateOf(first_) == kRead) {
    buffered_ -= slots_[ClaimOf(first_).slot].Bytes();
    FreeSlot(ClaimOf(first_).slot);
  }
  nodes_.pop_front();
  ++first_;
  claim_ = std::max(claim_, first_);
}

// Parents no waiting node needs, and the bytes of what has gone.
void Walk::ReleaseUnused() {
  const uint64_t oldestNeeded =
      nodes_.empty() ? firstParent_ + parents_.size() : nodes_.front().parent;
  while (!parents_.empty() && firstParent_ < oldestNeeded) {
    parents_.pop_front();
    ++firstParent_;
    if (parents_.empty()) break;
    const Parent& next = parents_.front();
    firstParentHost_.resize(next.shared);
    firstParentHost_.append(PathOf(next), next.hostLength - next.shared);
  }
  names_.ReleaseBefore(nodes_.empty() ? names_.End() : names_.Widen(nodes_.front().bytes));
  paths_.ReleaseBefore(parents_.empty() ? paths_.End() : paths_.Widen(parents_.front().bytes));
}

// From the parent `decoded` holds when it is not past `number`, else from
// the first one kept.
const std::string& Walk::ParentHost(uint64_t number, Decoded& decoded) const {
  if (number == firstParent_) return firstParentHost_;
  if (decoded.number == number) return decoded.host;
  uint64_t at = decoded.number;
  decoded.number = UINT64_MAX;  // until it is whole again: making it may run out of memory
  if (at == UINT64_MAX || at < firstParent_ || at > number) {
    decoded.host = firstParentHost_;
    at = firstParent_;
  }
  while (at < number) {
    const Parent& next = parents_[++at - firstParent_];
    decoded.host.resize(next.shared);
    decoded.host.append(PathOf(next), next.hostLength - next.shared);
  }
  decoded.number = number;
  return decoded.host;
}

held_directories::Identity Walk::IdentityOf(const Node& node) const {
  return held_directories::Identity{parents_[node.parent - firstParent_].device,
                                    (static_cast<uint64_t>(node.inodeHigh) << 32) | node.inodeLow};
}

void Walk::HostOf(const Node& node, Decoded& decoded, std::string& out) const {
  out = ParentHost(node.parent, decoded);
  if (node.hostLength == 0) return;
  if (out.empty() || out.back() != '/') out.push_back('/');
  out.append(NameOf(node), node.hostLength);
}

void Walk::PresentedOfParent(const Parent& parent, std::string_view hostPath,
                             std::string& out) const {
  out.clear();
  if (!parent.derived) {
    out.assign(PathOf(parent) + (parent.hostLength - parent.shared), parent.presentedLength);
    return;
  }
  const char* host = hostPath.data();
  const size_t rootLength = parent.rootLength;
  if (parent.hostLength == rootLength) return;
  // Below "/" the first name starts right after it; below any other root,
  // after the "/" that follows the root.
  const size_t start = host[rootLength - 1] == '/' ? rootLength : rootLength + 1;
  out.resize(parent.hostLength - start);
  host_names::UpperAscii(host + start, parent.hostLength - start, out.data());
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
}

void Walk::PresentedOf(const Node& node, std::string& out) {
  // Siblings follow one another: their parent's path is made once for all.
  if (node.parent != parentShown_) {
    PresentedOfParent(parents_[node.parent - firstParent_], ParentHost(node.parent, headParent_),
                      parentPresented_);
    parentShown_ = node.parent;
  }
  out = parentPresented_;
  if (node.hostLength == 0) return;
  if (!out.empty()) out.push_back('\\');
  const char* host = NameOf(node);
  if (node.aliasLength != 0) {
    out.append(host + node.hostLength, node.aliasLength);
    return;
  }
  const size_t at = out.size();
  out.resize(at + node.hostLength);
  host_names::UpperAscii(host, node.hostLength, out.data() + at);
}

std::string_view Walk::ShownName(const Node& node, std::string& scratch) const {
  const char* host = NameOf(node);
  if (node.aliasLength != 0) return std::string_view(host + node.hostLength, node.aliasLength);
  scratch.resize(node.hostLength);
  host_names::UpperAscii(host, node.hostLength, scratch.data());
  return scratch;
}

void Walk::FreeSlot(uint16_t slot) {
  host_listing::Listing& listing = slots_[slot];
  if (listing.arena.capacity() > kSlotKeepBytes) {
    listing = host_listing::Listing();
  } else {
    listing.Clear();
  }
  freeSlots_.push_back(slot);
}

const Place& Walk::HeadPlace() {
  if (headNumber_ != first_) {
    const Node& node = nodes_.front();
    const Parent& parent = parents_[node.parent - firstParent_];
    head_.drive = parent.drive;
    head_.rootLength = parent.rootLength;
    HostOf(node, headParent_, head_.host);
    PresentedOf(node, head_.presented);
    head_.identity = IdentityOf(node);
    headNumber_ = first_;
  }
  return head_;
}

}  // namespace read_ahead
