// The live count's clock and its line on standard error.
//
// Cost: the walk pays one monotonic clock read a directory while the line is
// wanted, and nothing more until a line is due (bench/live_count measures
// it); the line itself is a write and a path resolved from what the walk has
// just queued, a few times a second.
#include "live_count.h"

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "host_storage.h"
#include "host_texts.h"
#include "core/seam/dos_codes.h"
#include "core/seam/low_level.h"

namespace live_count {
namespace {

constexpr int64_t kMillisecond = 1000 * 1000;
// Quiet this long looks like a hang; shorter walks show nothing.
constexpr int64_t kQuietBeforeShowing = 500 * kMillisecond;
// A few times a second: a count that moves, at no cost to the walk.
constexpr int64_t kBetweenRewrites = 250 * kMillisecond;
constexpr size_t kColumnsUnknown = 80;

// "\r" then the line then "erase to the end of the line", and the erase.
constexpr char kErase[] = "\r\x1b[K";

bool wanted = false;
volatile sig_atomic_t shown = 0;
uint64_t walked = 0;
int64_t quietSince = 0;
int64_t drawnAt = 0;

int64_t Now() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 * kMillisecond + now.tv_nsec;
}

// A terminal that cannot go back to the start of a line and erase it
// (TERM=dumb: an editor's shell buffer) would keep every line it was sent.
bool RewritesInPlace() {
  const char* term = getenv("TERM");
  return term != nullptr && term[0] != '\0' && strcmp(term, "dumb") != 0;
}

size_t TerminalColumns() {
  struct winsize size = {};
  if (ioctl(2, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return kColumnsUnknown;
  return size.ws_col;
}

void Draw(int16_t drive, const uint8_t* directory, uint16_t length) {
  // A job in the background would write over the foreground's lines.
  if (tcgetpgrp(2) != getpgrp()) return;
  storage::Components dir;
  std::string name;
  for (uint16_t i = 0; i <= length; ++i) {
    if (i == length || directory[i] == '\\') {
      if (!name.empty()) dir.push_back(name);
      name.clear();
    } else {
      name.push_back(static_cast<char>(directory[i]));
    }
  }
  std::string hostPath;
  if (!host_storage::HostPath(drive, dir, hostPath)) hostPath.clear();
  const std::string line =
      "\r" +
      host_texts::WalkLine(dos::DriveLetter(static_cast<int16_t>(drive)), hostPath, walked,
                           TerminalColumns()) +
      "\x1b[K";
  // Marked shown before it is written, so that a signal that comes during
  // the write still erases it.
  shown = 1;
  if (write(2, line.data(), line.size()) < 0) {
    // Standard error is gone; so is the line.
  }
}

}  // namespace

void Start(bool want) {
  wanted = want && isatty(2) && RewritesInPlace();
  if (const char* setting = getenv("Q_PROGRESS"); setting != nullptr && strcmp(setting, "0") == 0) {
    wanted = false;
  }
  quietSince = Now();
}

void Erase() {
  if (shown == 0) return;
  shown = 0;
  if (write(2, kErase, sizeof kErase - 1) < 0) {
    // The terminal is gone, and the line with it.
  }
}

void BeforeOutput() {
  Erase();
  if (wanted) quietSince = Now();
}

}  // namespace live_count

void WalkListing(int16_t drive, const uint8_t* directory, uint16_t length) {
  using namespace live_count;
  ++walked;
  if (!wanted) return;
  const int64_t now = Now();
  if (shown != 0 ? now - drawnAt < kBetweenRewrites : now - quietSince < kQuietBeforeShowing) {
    return;
  }
  drawnAt = now;
  Draw(drive, directory, length);
}
