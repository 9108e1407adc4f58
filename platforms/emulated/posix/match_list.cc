// The list's writing, its limits and its exit status.
#include "match_list.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "host_texts.h"

namespace match_list {
namespace {

bool active = false;
host_options::Listing asked;
int64_t deadline = 0;
uint64_t written = 0;
int failure = 0;  // errno of a write to standard output that failed
volatile sig_atomic_t wroteAny = 0;
bool toTerminal = false;
// After the limit, the time the walk has to reach its next directory.
constexpr int64_t kGraceMs = 50;

int64_t Now() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = write(1, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      failure = wrote < 0 ? errno : EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(wrote));
  }
  return true;
}

}  // namespace

void Start(const host_options::Listing& listing, int64_t startedAt) {
  active = true;
  asked = listing;
  deadline = startedAt + listing.withinMs * 1000000;
  toTerminal = isatty(1) != 0;
}

bool Active() { return active; }

bool Write(std::string_view hostPath) {
  // A person reads a terminal, and a name there must not drive it: each
  // control is shown as offers show it. A pipe or a file takes the bytes as
  // they are, for a program to use.
  // One write for the path and its end, so that a reader never sees half.
  std::string entry = toTerminal ? host_texts::ForPerson(hostPath) : std::string(hostPath);
  entry.push_back(asked.nulls ? '\0' : '\n');
  if (!WriteAll(entry)) return false;
  ++written;
  wroteAny = 1;
  return asked.most == 0 || written < asked.most;
}

uint64_t Written() { return written; }

bool WantsSpelling() { return asked.spelling; }

bool TimeIsUp() { return asked.withinMs >= 0 && Now() >= deadline; }

namespace {

void OnTimeUp(int) { _exit(wroteAny != 0 ? 0 : 1); }

}  // namespace

void ArmTimer() {
  static bool armed = false;
  if (armed || !active || asked.withinMs < 0) return;
  armed = true;
  struct sigaction action = {};
  action.sa_handler = OnTimeUp;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  int64_t left = (deadline - Now()) / 1000 + kGraceMs * 1000;  // microseconds
  if (left < 1) left = 1;
  struct itimerval timer = {};
  timer.it_value.tv_sec = static_cast<time_t>(left / 1000000);
  timer.it_value.tv_usec = static_cast<suseconds_t>(left % 1000000);
  setitimer(ITIMER_REAL, &timer, nullptr);
}

void End() {
  // A reader that has gone (head -1, a picker that has its choice) wanted
  // no more; any other failure loses paths, which a script must learn.
  if (failure != 0 && failure != EPIPE) {
    const std::string line = std::string("q: standard output: ") + strerror(failure) + "\n";
    if (write(2, line.data(), line.size()) < 0) {
      // Nowhere left to say it.
    }
    _exit(2);
  }
  _exit(written > 0 ? 0 : 1);
}

}  // namespace match_list
