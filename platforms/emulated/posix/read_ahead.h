// The walk as the host storage is told it, and the threads that read its
// directories ahead.
//
// The core walks breadth-first and single-threaded: it lists a root, then
// each directory it queued, in order. It says each directory it queues as it
// queues it (storage::WalkQueued), a subdirectory of the directory it listed
// last, so the storage knows which directories the walk will ask for next
// and in what order, and knows their host names, so that a request needs no
// resolution of its path and no listing of its parents. Which directories
// those are is the core's rule alone: nothing here knows it. Walk keeps that
// expectation (a FIFO of directories, as small as the names it holds) and,
// once engaged, lets a few threads read the next of them ahead, in order,
// within a window of listings. A request it expected is served from
// what was read; any other is for the caller to read at once. Nothing it
// does changes an answer: a directory read ahead gives what that reading
// saw, as a listing taken during a change may on any system.
//
// Contract: every member is called from one thread (the machine's). The
// workers touch only what the mutex guards, the mount facts (read-only) and
// the listing each is reading into; they block every signal, so that the
// program's handlers run on the machine's thread.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host_listing.h"
#include "storage.h"

namespace read_ahead {

// A directory by both its names.
struct Place {
  int drive = 0;          // 0: none
  std::string presented;  // presented names joined by "\", "" at the root
  std::string host;       // absolute host path
  size_t rootLength = 0;  // the drive's root is the first rootLength bytes of host
  bool derived = false;   // presented = host below the root, upper-cased, "\" for "/"
  // What the listing that named it saw of it (nothing for a root or a
  // directory named by its path alone).
  held_directories::Identity identity;
};

// Threads that reading ahead may use here: `first` when they start, up to
// `most` while the walk waits for what they read. Q_READAHEAD=0 switches it
// off; unset (or any other value) gives 8 to start with and up to 16, never
// more than the process has cores besides its own, started only once the
// walk has listed `after` directories itself (a hit in the first few
// listings starts none); on two cores or one, only where those listings were
// slow (a cold cache: the threads then wait on the disk, not on a core), and
// then 16 at once. A number of 2 or more asks for that many threads from the
// walk's start, even on one core (the tests use it).
struct Workers {
  unsigned first = 0;
  unsigned most = 0;
  unsigned after = 0;
  bool onlyWhenSlow = false;
};
Workers WorkersWanted();

// True on a thread that reads ahead. Running out of memory there ends the
// reading ahead, not the program: the handler of the program's allocations
// asks this, and throws std::bad_alloc back to the thread.
bool InReadAheadThread();

class Walk {
 public:
  explicit Walk(const host_listing::SystemPoints& system) : system_(system) {}
  ~Walk() { Stop(); }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  // How many threads Engage starts, and how many there may come to be; none
  // reads nothing ahead.
  void SetWorkers(Workers workers) { workersWanted_ = workers; }

  // A walk begins on `drive` with a listing no walk expected: what was
  // expected before is forgotten. The walk may go on to other drives.
  void Begin(int drive);

  // The walk queued the entry `host` (shown as `shown`, seen as `seen`) of
  // the directory `parent`, listed as listing number `listing` of the
  // storage: it now expects it after all it expected before.
  void Queued(const Place& parent, uint64_t listing, std::string_view host, std::string_view shown,
              const held_directories::Identity& seen);

  // The walk queued `place` itself, which is no entry of the directory it
  // listed last (an ancestor's parent, a drive's root): it now expects it
  // after all it expected before.
  void QueuedPlace(const Place& place);

  // True when `dir` (or the presented path `path`) is the directory the walk
  // expects next, or one a little further on, in which case those before it
  // were passed over by the walk and are forgotten.
  bool Expect(int drive, std::string_view path);
  bool Expect(int drive, const storage::Components& dir);

  // The walk below a root has begun: the threads start now, or once the
  // walk's own listings show that they would pay (Workers).
  void Engage();

  // The expected directory: its listing into `listing`, from what was read
  // ahead or read now with `reader`, and its names into `place`. The walk
  // then expects what follows, the directory's own subdirectories at the end.
  void Take(host_listing::Reader& reader, host_listing::Listing& listing, Place& place);

  // Reads `path` for the walk: as `reader` reads it, except a link that the
  // person's way follows, which the walk never goes through either.
  void ReadForWalk(host_listing::Reader& reader, const std::string& path,
                   host_listing::Listing& listing, const held_directories::Identity* expected) const;

  // The directory expected next, or nullptr.
  const Place* Next();

  // Ends the threads and forgets the walk.
  void Stop();

  // For the tests: from now on keeps the host path of every directory the
  // walk had read (ahead or at once), in the order they were claimed for
  // reading; Recorded hands them over and starts afresh.
  void Record(bool on);
  std::vector<std::string> Recorded();

 private:
  enum State : uint8_t { kWaiting, kReading, kRead };
  // Listings read ahead of the head at most. Measured on a 50,000-directory
  // tree, warm, four threads: a window of 32 was 3.2 times slower than 256,
  // the threads idle while it refilled.
  static constexpr uint64_t kWindow = 256;
  // 20 bytes a waiting directory: the walk holds a whole level of them (at
  // 16 bytes, 1.5 MiB of the 200,000-directory walk's peak). The inode, in
  // two halves, keeps the record 4-byte aligned.
  struct Node {
    uint32_t bytes;   // the low 32 bits of its offset in names_ (see NameOf): the host
                      // name, then the alias if any
    uint32_t parent;  // number of its parent's record
    uint32_t inodeLow;  // as its parent's listing saw it
    uint32_t inodeHigh;
    uint16_t hostLength;  // 0: the node is its parent's record itself (QueuedPlace)
    uint8_t aliasLength;  // 0: shown as the host name upper-cased
  };
  // What the threads do with a directory is kept apart, for the few that
  // may have been claimed: those from the head up to claim_, which is never
  // more than kWindow past it. Every directory from claim_ on is waiting.
  struct Claimed {
    State state;
    uint16_t slot;  // the listing read ahead, once kRead
  };
  Claimed& ClaimOf(uint64_t number) { return claimed_[number % kWindow]; }
  State StateOf(uint64_t number) const {
    return number < claim_ ? claimed_[number % kWindow].state : kWaiting;
  }
  // A parent's host path is kept front-coded, as the core's queue keeps its
  // entries: the bytes it shares with the parent added before it are not
  // kept again. Parents are added in the walk's order, mostly siblings and
  // cousins, so a parent costs little more than its own name.
  struct Parent {
    uint32_t bytes;  // the low 32 bits of its offset in paths_: the host path past `shared`,
                     // then the presented path if not derived
    uint32_t hostLength;
    uint32_t shared;  // bytes of the host path that the parent before has too
    uint32_t rootLength;  // its drive's root is the first rootLength bytes of the host path
    uint16_t presentedLength;
    uint8_t drive;
    bool derived;  // presented path = host path below the root, upper-cased, "\" for "/"
    uint64_t device;  // its own, as its listing found it
  };
  // The host path of one parent, made from the one before it: parents are
  // asked for in the order they were added, so each step adds one parent's
  // own bytes.
  struct Decoded {
    uint64_t number = UINT64_MAX;  // UINT64_MAX: none
    std::string host;
  };
  // Records released in the order they were added, in chunks, so that what
  // the walk has passed goes back to the allocator a chunk at a time.
  class Fifo {
   public:
    // Adds `first` and `second` side by side; returns the offset of `first`.
    uint64_t Add(std::string_view first, std::string_view second = {});
    const char* At(uint64_t offset) const {
      return chunks_[offset / kChunk - firstChunk_].get() + offset % kChunk;
    }
    // The offset whose low 32 bits are `low`, among those it holds: what it
    // holds spans less than 4 GiB (Holds).
    uint64_t Widen(uint32_t low) const {
      const uint64_t first = firstChunk_ * kChunk;
      return first + static_cast<uint32_t>(low - static_cast<uint32_t>(first));
    }
    bool Holds(size_t more) const { return End() - firstChunk_ * kChunk + more < (1ull << 32); }
    uint64_t End() const;
    void ReleaseBefore(uint64_t offset);
    void Clear();

   private:
    static constexpr size_t kChunk = 64u << 10;  // holds the longest record, two paths
    std::deque<std::unique_ptr<char[]>> chunks_;
    std::unique_ptr<char[]> spare_;
    uint64_t firstChunk_ = 0;  // number of chunks_.front()
    size_t used_ = 0;          // bytes used in chunks_.back()
  };

  // The head, or a node a little past it, that `same` takes for the request
  // whose last name is `last`.
  template <typename Same>
  bool Find(int drive, std::string_view last, const Same& same);
  // The mutex, held, once threads run; before, a lock of nothing.
  std::unique_lock<std::mutex> Lock();
  void Work();
  void StartWorkers(unsigned count);
  void StartReadingAhead(unsigned count);
  void TakeOne(host_listing::Reader& reader, host_listing::Listing& listing, Place& place);
  bool CanClaim() const;
  void Forget();  // mutex held
  uint64_t AddParent(const Place& place, uint64_t device);
  held_directories::Identity IdentityOf(const Node& node) const;
  void DropFront();  // mutex held
  void ReleaseUnused();
  void HostOf(const Node& node, Decoded& decoded, std::string& out) const;
  const std::string& ParentHost(uint64_t number, Decoded& decoded) const;
  void PresentedOf(const Node& node, std::string& out);
  void PresentedOfParent(const Parent& parent, std::string_view host, std::string& out) const;
  std::string_view ShownName(const Node& node, std::string& scratch) const;
  const char* NameOf(const Node& node) const { return names_.At(names_.Widen(node.bytes)); }
  const char* PathOf(const Parent& parent) const { return paths_.At(paths_.Widen(parent.bytes)); }
  void FreeSlot(uint16_t slot);
  const Place& HeadPlace();

  const host_listing::SystemPoints& system_;
  Workers workersWanted_;

  // The expectation. Guarded by mutex_ once threads run.
  int drive_ = 0;  // the drive the walk began on; 0: none begun
  std::deque<Node> nodes_;
  uint64_t first_ = 0;  // number of nodes_.front()
  std::deque<Parent> parents_;
  uint64_t firstParent_ = 0;
  uint64_t parentListing_ = UINT64_MAX;  // the storage's listing that parents_.back() is
  std::string firstParentHost_;          // the host path of parents_.front()
  std::string lastParentHost_;           // and of parents_.back(), which the next is coded against
  Decoded headParent_;                   // the machine's thread's
  Decoded claimParent_;                  // the threads', which claim in order
  Fifo names_;
  Fifo paths_;
  uint64_t generation_ = 0;

  // The head's names, made when first asked for.
  Place head_;
  uint64_t headNumber_ = UINT64_MAX;
  std::string scratch_;
  uint64_t parentShown_ = UINT64_MAX;  // the parent whose path parentPresented_ holds
  std::string parentPresented_;

  // Reading ahead.
  std::mutex mutex_;
  std::condition_variable workCv_;
  std::condition_variable takeCv_;
  std::vector<std::thread> workers_;
  bool engaged_ = false;  // the threads have started since the last Stop
  bool begun_ = false;    // Engage has been called since the last Stop
  // The walk's own listings while no thread reads ahead, and how many of
  // them were slow.
  unsigned readHere_ = 0;
  unsigned slowHere_ = 0;
  bool startNow_ = false;
  std::vector<host_listing::Listing> slots_;
  std::vector<uint16_t> freeSlots_;
  uint64_t claim_ = 0;  // the next node a worker reads
  Claimed claimed_[kWindow] = {};
  size_t buffered_ = 0;  // bytes of listings read ahead and not yet taken
  unsigned idleWorkers_ = 0;
  bool takerWaits_ = false;
  // Takes since the threads were last counted, and those whose directory
  // had not been read by then.
  unsigned takes_ = 0;
  unsigned takesNotReady_ = 0;
  bool stop_ = false;
  // A thread ran out of memory: none reads ahead any more this walk, and
  // the walk reads for itself, holding only what it must.
  bool starved_ = false;

  bool recording_ = false;
  std::vector<std::string> recorded_;
};

}  // namespace read_ahead
