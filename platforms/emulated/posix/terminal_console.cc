// The terminal as the PC's keyboard, standard output as its screen.
//
// The terminal has two raw modes. While the program runs, it is raw but
// keeps its signal keys (ISIG), so Ctrl-C is a break and Ctrl-Z stops the
// program. While ReadKey waits for an answer, ISIG is off too: Ctrl-C is
// then the key 3, as DOS gives it to a program reading a key. Neither mode
// echoes, translates Enter (the PC's Enter is 13) or treats Ctrl-S as a
// pause.
//
// PeekKey must tell which key waits without taking it, and a terminal gives
// nothing back once read; so bytes read from it wait in `typed` until a key
// is taken. Whatever is still there at the end goes back to the shell
// (TypedAhead), as DOS leaves it to the command interpreter.
#include "terminal_console.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host_ends.h"
#include "host_texts.h"
#include "key_decoder.h"
#include "live_count.h"
#include "core/seam/low_level.h"
#include "match_list.h"

namespace console {
namespace {

// How long a lone Esc waits for the rest of a sequence. A terminal sends a
// function key's bytes in one write, so they arrive together on a local
// terminal and, as one packet, over a network; a person cannot type Esc and
// another key this fast.
constexpr int kEscapeWaitMilliseconds = 50;

constexpr uint8_t kCtrlC = 3;

enum Mode : int { kCooked = 0, kRunning = 1, kAnswering = 2 };

int tty = -1;
bool haveOriginal = false;
struct termios original;
struct termios running;
struct termios answering;
bool stdinIsTerminal = false;
bool stdoutIsTerminal = false;
bool keyboardGone = false;

// Shared with the signal handlers.
volatile sig_atomic_t wanted = kCooked;  // the mode the program is in
volatile sig_atomic_t rawApplied = 0;    // the terminal is in a raw mode of ours
volatile sig_atomic_t pendingBreak = 0;  // the signal of a break not yet acted on

// The next key answers an offer (OfferWritten).
bool offering = false;
// The handler also writes a byte here, so that a wait that began just after
// the break came, and so never saw it interrupt, still ends at once.
int breakPipe[2] = {-1, -1};

std::vector<uint8_t> typed;

bool InForeground() { return tty >= 0 && tcgetpgrp(tty) == getpgrp(); }

// Async-signal-safe: tcsetattr and tcgetpgrp only.
void ApplyWanted() {
  if (!haveOriginal || wanted == kCooked || !InForeground()) return;
  tcsetattr(tty, TCSANOW, wanted == kAnswering ? &answering : &running);
  rawApplied = 1;
}

void SetMode(Mode mode) {
  wanted = mode;
  ApplyWanted();
}

void CheckForBreak() {
  if (pendingBreak != 0) EndByBreak(pendingBreak);
}

// A second break before the first was acted on means the program is stuck
// where it cannot look: it ends at once, the terminal put back, by the
// signal's own action (and without a hand-off).
void OnBreak(int signal) {
  if (pendingBreak != 0) {
    live_count::Erase();
    RestoreTerminal();
    ::signal(signal, SIG_DFL);
    raise(signal);
    return;
  }
  pendingBreak = signal;
  if (breakPipe[1] >= 0) {
    const int saved = errno;
    const char note = 1;
    if (write(breakPipe[1], &note, 1) < 0) {
      // A full pipe already holds a note.
    }
    errno = saved;
  }
}

void OnStop(int) {
  const int saved = errno;
  // The shell's prompt comes next; the walk draws the line again when it
  // goes on.
  live_count::Erase();
  if (rawApplied) tcsetattr(tty, TCSANOW, &original);
  rawApplied = 0;
  struct sigaction defaults = {};
  struct sigaction mine = {};
  defaults.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &defaults, &mine);
  sigset_t stop, before;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, &before);
  raise(SIGTSTP);  // stopped here until continued
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
  ApplyWanted();
  errno = saved;
}

void OnContinue(int) {
  const int saved = errno;
  if (!rawApplied) ApplyWanted();
  errno = saved;
}

// A crash, or a signal sent to end the program, still puts the terminal
// back; SA_RESETHAND has made the action the default again, which the raise
// then takes (for a signal that some thread had blocked, once the handler
// returns).
void OnFatal(int signal) {
  live_count::Erase();
  RestoreTerminal();
  raise(signal);
}

void Handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action = {};
  // A signal that the shell had ignored (a job started without job control)
  // stays ignored, as for any well-behaved program.
  if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) return;
  action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// Waits until `fd` can be read, a break comes or the time is up; poll's
// answer for `fd`.
int WaitFor(int fd, int milliseconds) {
  struct pollfd waits[2] = {{fd, POLLIN, 0}, {breakPipe[0], POLLIN, 0}};
  const int ready = poll(waits, breakPipe[0] >= 0 ? 2 : 1, milliseconds);
  if (ready > 0 && waits[0].revents == 0) return 0;
  return ready;
}

bool KeyboardReady() {
  if (tty < 0 || keyboardGone || !haveOriginal) return false;
  if (!rawApplied) {
    if (wanted == kCooked) wanted = kRunning;
    ApplyWanted();
  }
  return rawApplied != 0;
}

// Reads what the terminal has, waiting up to `milliseconds` (-1: until
// something comes). False when nothing came.
bool ReadTerminal(int milliseconds) {
  for (;;) {
    const int ready = WaitFor(tty, milliseconds);
    // A break that came while waiting goes before what came with it.
    CheckForBreak();
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    uint8_t bytes[64];
    const ssize_t got = read(tty, bytes, sizeof bytes);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
      CheckForBreak();
      continue;
    }
    if (got <= 0) {
      keyboardGone = true;  // the terminal hung up
      return false;
    }
    for (ssize_t i = 0; i < got; ++i) {
      // While running, Ctrl-C is a break; it comes as a byte only when the
      // terminal's own interrupt key is another one.
      if (bytes[i] == 3 && wanted == kRunning) {
        pendingBreak = SIGINT;
        CheckForBreak();
      }
    }
    typed.insert(typed.end(), bytes, bytes + got);
    return true;
  }
}

// The first key of what was typed; with `wait`, waits for one. With `take`,
// the key's bytes are taken.
bool FirstKey(bool wait, bool take, keys::Key& key) {
  for (;;) {
    if (typed.empty() && !(wait && ReadTerminal(-1))) return false;
    size_t used = 0;
    keys::Verdict verdict = keys::Decode(typed.data(), typed.size(), false, key, used);
    if (verdict == keys::Verdict::kNeedMore) {
      if (ReadTerminal(kEscapeWaitMilliseconds)) continue;
      verdict = keys::Decode(typed.data(), typed.size(), true, key, used);
    }
    if (verdict == keys::Verdict::kDrop) {
      typed.erase(typed.begin(), typed.begin() + static_cast<long>(used));
      continue;
    }
    if (take) typed.erase(typed.begin(), typed.begin() + static_cast<long>(used));
    return true;
  }
}

// Ends the line of an offer that gets no answer, where a person sees it, so
// that the line on standard error starts a line of its own.
[[noreturn]] void NoAnswer(const std::string& why) {
  if (stdoutIsTerminal) {
    const char newline = '\n';
    if (write(1, &newline, 1) < 0) {
      // Lost with the rest of the output.
    }
  }
  EndWithoutAnswer(why);
}

// One byte of standard input; at its end, or when it fails, no answer will
// come.
uint8_t ReadStandardInput() {
  for (;;) {
    const int ready = WaitFor(0, -1);
    CheckForBreak();
    if (ready < 0 && errno == EINTR) continue;
    uint8_t byte = 0;
    const ssize_t got = read(0, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
      CheckForBreak();
      continue;
    }
    NoAnswer(got == 0 ? "standard input ended" : std::string("standard input: ") + strerror(errno));
  }
}

}  // namespace

void StartConsole(bool keyboard) {
  stdinIsTerminal = isatty(0) != 0;
  stdoutIsTerminal = isatty(1) != 0;
  // Output that cannot be delivered is lost, as DOS loses it; it does not
  // end the program before the hand-off.
  signal(SIGPIPE, SIG_IGN);
  if (pipe(breakPipe) == 0) {
    for (int fd : breakPipe) {
      fcntl(fd, F_SETFD, FD_CLOEXEC);
      fcntl(fd, F_SETFL, O_NONBLOCK);
    }
  }
  Handle(SIGINT, OnBreak, SA_RESTART);
  Handle(SIGTERM, OnBreak, SA_RESTART);
  Handle(SIGHUP, OnBreak, SA_RESTART);
  Handle(SIGTSTP, OnStop, SA_RESTART);
  Handle(SIGCONT, OnContinue, SA_RESTART);
  // Every other signal whose default action ends the process ends it all
  // the same, only with the terminal put back first: those of a crash, and
  // those that someone sends (timers, the user signals, resource limits,
  // the real-time signals).
  for (int signal : {SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGUSR1,
                     SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,
#ifdef SIGPWR
                     SIGPWR,
#endif
#ifdef SIGSTKFLT
                     SIGSTKFLT,
#endif
                    }) {
    Handle(signal, OnFatal, SA_RESETHAND | SA_NODEFER);
  }
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    Handle(signal, OnFatal, SA_RESETHAND | SA_NODEFER);
  }
#endif
  if (!keyboard) return;
  tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0 || tcgetattr(tty, &original) != 0) return;
  haveOriginal = true;
  running = original;
  running.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  running.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  running.c_cc[VMIN] = 1;
  running.c_cc[VTIME] = 0;
  answering = running;
  answering.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  // Made raw at once, so that keys typed from now on are neither echoed nor
  // held back for a line; keys typed before are kept (TCSANOW, no flush).
  SetMode(kRunning);
}

void ActOnBreak() { CheckForBreak(); }

std::string TypedAhead() { return std::string(typed.begin(), typed.end()); }


size_t GiveBackToTerminal(const std::string& bytes) {
  if (tty < 0 || !InForeground()) return 0;
  size_t given = 0;
  while (given < bytes.size() && ioctl(tty, TIOCSTI, &bytes[given]) == 0) ++given;
  return given;
}

void RestoreTerminal() {
  if (rawApplied) tcsetattr(tty, TCSANOW, &original);
  rawApplied = 0;
}

}  // namespace console

using namespace console;

namespace {

void WriteOut(const uint8_t* bytes, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t wrote = write(1, bytes + done, length - done);
    if (wrote > 0) {
      done += static_cast<size_t>(wrote);
    } else if (wrote < 0 && errno == EINTR) {
      CheckForBreak();
    } else if (wrote < 0 && errno == EAGAIN) {
      struct pollfd wait = {1, POLLOUT, 0};
      poll(&wait, 1, -1);
    } else {
      return;  // lost, without notice
    }
  }
}

}  // namespace

// Lines end in LF here, as every program's on the host: the core's CR LF
// loses its CR. The core hands over whole lines, so a pair is never split.
// Between the line ends, what the core writes holds names, and a name may
// hold any byte: each is shown as a person reads it (host_texts::ForPerson),
// so that no name can drive the terminal.
void DosWriteText(const Text& text) {
  CheckForBreak();
  // A list holds paths alone: the banner and the line after each answer
  // are not part of it.
  if (match_list::Active()) return;
  live_count::BeforeOutput();
  const char* bytes = reinterpret_cast<const char*>(text.bytes);
  size_t from = 0;
  for (size_t i = 0; i <= text.length; ++i) {
    const bool lineEnd = i + 1 < text.length && bytes[i] == '\r' && bytes[i + 1] == '\n';
    if (!lineEnd && i < text.length) continue;
    std::string_view line(bytes + from, i - from);
    bool keep = true;
    if (!host_ends::start.dosManners) line = host_texts::LinuxLine(line, keep);
    std::string shown = host_texts::ForPerson(line);
    if (lineEnd) shown.push_back('\n');
    if (keep) WriteOut(reinterpret_cast<const uint8_t*>(shown.data()), shown.size());
    from = i + 2;
    ++i;
  }
}

int16_t PeekKey() {
  CheckForBreak();
  if (match_list::Active() || !KeyboardReady()) return 0;
  ReadTerminal(0);
  keys::Key key;
  if (!FirstKey(false, false, key)) return 0;
  return key.character != 0 ? key.character : static_cast<int16_t>(-key.scan);
}

void console::OfferWritten() { offering = true; }

namespace {

// One key: a byte of redirected standard input, or a key of the terminal
// (character 0 for one without a character code).
uint8_t TakeKey() {
  if (!stdinIsTerminal || !KeyboardReady()) return ReadStandardInput();
  SetMode(kAnswering);
  keys::Key taken;
  const bool got = FirstKey(true, true, taken);
  SetMode(kRunning);
  if (!got) NoAnswer("the terminal is gone");
  // DOS gives Ctrl-C to the program as the key 3, which would accept the
  // offer; a Linux user means to cancel the command.
  if (taken.character == kCtrlC) {
    static Text nothing;
    Assign(nothing, "\r\n");  // the prompt's line ends, as after any answer
    DosWriteText(nothing);
    Clear(nothing);
    NoteOutcome(Outcome::kCancelled, nothing);
    EndProgram();
  }
  return taken.character;
}

// A Linux user's answer to an offer, as the core reads it ("C" goes on,
// anything else enters); staying ends the program here.
uint8_t LinuxAnswer() {
  for (;;) {
    switch (TakeKey()) {
      case 'c': case 'C': case 'n': case 'N':
        return 'C';
      case '\r': case '\n': case 'y': case 'Y':
        return 'Y';
      case 27: case 'q': case 'Q': case 4: {
        static Text lineEnd;
        Assign(lineEnd, "\r\n");  // the prompt's line ends, as after any answer
        DosWriteText(lineEnd);
        EndStaying();
      }
      default:
        break;  // an arrow, a stray letter: no answer yet
    }
  }
}

}  // namespace

// Ctrl-C is a break here (ISIG) and never waits among the keys; a lone Esc
// does, and is found behind other keys as on DOS.
bool TakeStopKey() {
  CheckForBreak();
  // A listing's time limit stops the walk as Esc would, between two
  // directories, and from the walk's first on, within one slow to read.
  if (match_list::Active()) {
    match_list::ArmTimer();
    return match_list::TimeIsUp();
  }
  if (!KeyboardReady()) return false;
  ReadTerminal(0);
  size_t at = 0;
  while (at < typed.size()) {
    keys::Key key;
    size_t used = 0;
    keys::Verdict verdict = keys::Decode(typed.data() + at, typed.size() - at, false, key, used);
    if (verdict == keys::Verdict::kNeedMore) {
      if (ReadTerminal(kEscapeWaitMilliseconds)) continue;
      verdict = keys::Decode(typed.data() + at, typed.size() - at, true, key, used);
    }
    if (verdict == keys::Verdict::kKey && (key.character == 27 || key.character == kCtrlC)) {
      typed.erase(typed.begin() + static_cast<long>(at), typed.begin() + static_cast<long>(at + used));
      return true;
    }
    at += used;
  }
  return false;
}

void ReadKey(Text& key) {
  CheckForBreak();
  uint8_t byte = 0;
  const bool offer = offering;
  offering = false;
  if (match_list::Active()) {
    // Every offer of a listing is answered C, so that the search goes on
    // to the next; the offer itself was the list's line.
    byte = 'C';
  } else if (offer && !host_ends::start.dosManners) {
    byte = LinuxAnswer();
  } else {
    byte = TakeKey();
  }
  AssignBytes(key, &byte, 1);
}

bool BothHandlesAreConsole() { return stdinIsTerminal && stdoutIsTerminal; }

uint16_t CodeSegment() {
  // No segments on the host: the report shows the bits of the code address
  // above the offset that it prints after the colon.
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&CodeSegment) >> 16);
}
