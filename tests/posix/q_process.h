// Runs the program q as a user's shell runs it: in a session of its own on a
// pseudo-terminal, as the terminal's foreground job, with its standard
// output (and, unless asked otherwise, its standard input) apart from the
// terminal, so a test can read the exact bytes, type keys, send signals and
// look at the terminal's mode.
//
// A small go-between process stands for the shell: it leads the session and
// waits for q, so that q's job is not orphaned and Ctrl-Z really stops it,
// and it reports q's stops and end.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace q_process {

struct Launch {
  std::vector<std::string> arguments;
  std::string directory;                           // the working directory
  std::map<std::string, std::string> environment;  // all of it, besides PATH
  bool terminal = true;                            // a controlling terminal (else none at all)
  std::optional<std::string> input;                // standard input is a pipe holding these bytes
  bool inputStaysOpen = false;                     // ... and the test may write more later
  bool outputToTerminal = false;                   // standard output and error go to the terminal
  std::string typedBefore;                         // keys typed before q starts
  bool echoOff = false;     // the terminal starts without echo and CR translation
  // The terminal's output is stopped before q starts (tcflow TCOOFF), so
  // that q waits inside its first write there until HoldOutput(false).
  bool outputHeld = false;
  std::string inputFrom;    // standard input is this file (a directory, ...)
  std::string outputTo;     // standard output is this file (/dev/full, ...)
  bool errorToTerminal = false;  // standard error goes to the terminal
  std::string errorTo;           // standard error is this file
  std::vector<int> closed;  // descriptors among 0, 1 and 2 that q starts without
  // The working directory is removed once entered, before q starts, and,
  // with `remade`, made anew under the same name.
  bool directoryGone = false;
  bool remade = false;
  size_t addressSpaceKiB = 0;  // set: q runs under this limit of its address space (ulimit -v)
  size_t fileSizeBytes = 0;    // set: q may write files up to this size (ulimit -f)
  std::vector<int> ignored;    // signals q starts with ignored, as a shell can leave them
};

struct Ending {
  bool exited = false;  // else killed by `signal`
  int code = -1;
  int signal = 0;
};

class QProcess {
 public:
  explicit QProcess(const Launch& launch);
  ~QProcess();
  QProcess(const QProcess&) = delete;
  QProcess& operator=(const QProcess&) = delete;

  void Type(std::string_view keys);
  void WriteInput(std::string_view bytes);
  void Signal(int signal);

  // Waits until standard output holds `text`; false when q ended or hung first.
  bool WaitForOutput(std::string_view text);
  // Waits until what the terminal has shown passes `shows`; false when q
  // ended or hung first.
  bool WaitForScreen(const std::function<bool(const std::string&)>& shows);
  // Waits until q has stopped (Ctrl-Z); false when it ended or hung first.
  bool WaitForStop();
  // Waits until the terminal's local modes have `value` in the bits of `mask`.
  bool WaitForLocalModes(tcflag_t mask, tcflag_t value);
  // Waits until q's own thread is blocked in a write to `fd` (as on a
  // terminal whose output is held) and gives the bytes it is writing;
  // nullopt when q ended or hung first, or at once when /proc does not show
  // q's calls (they are read as a debugger reads them: a Yama ptrace_scope
  // above 1 forbids it).
  std::optional<std::string> WaitForBlockedWrite(int fd);
  // Stops the terminal's output, or lets it go on (tcflow).
  void HoldOutput(bool held);
  // Waits until q stands at the gate of slow_directories.cc, the FIFO
  // `fifo` (it has the FIFO open to read), and keeps the gate shut; false
  // when q ended or hung first. OpenGate lets q go on past it.
  bool WaitAtGate(const std::string& fifo);
  void OpenGate();
  // Waits for the end; a q that hangs is killed and reported as killed.
  Ending Wait();

  struct termios TerminalMode() const;
  // The terminal's settings as `stty -g` prints them, now and as they were
  // set up before q started.
  std::string TerminalSettings() const;
  const std::string& InitialSettings() const { return initialSettings_; }
  // The terminal's mode as it was set up, before q started.
  const struct termios& InitialMode() const { return initial_; }
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }
  const std::string& screen() const { return screen_; }  // what reached the terminal

 private:
  // Reads whatever comes for up to `milliseconds`; false once nothing more can come.
  bool Pump(int milliseconds);
  // Reads what comes until `done` is true; false when q ended or hung first.
  bool WaitUntil(const std::function<bool()>& done);

  int master_ = -1;
  int screen_fd_ = -1;  // a copy of master_ to read what reaches the terminal
  int out_fd_ = -1;
  int err_fd_ = -1;
  int in_fd_ = -1;
  int status_fd_ = -1;
  int gate_fd_ = -1;  // the gate's FIFO, opened to write while q waits there
  pid_t between_ = -1;
  pid_t q_ = -1;
  bool stopped_ = false;
  std::optional<Ending> ending_;
  std::string out_;
  std::string err_;
  std::string screen_;
  struct termios initial_ = {};
  std::string terminalName_;
  std::string initialSettings_;
};

// The path of the program under test.
std::string Program();

// The fields of a hand-off file; nullopt when it holds no record.
struct HandOff {
  std::string hostPath;
  std::string driveDirs;
  std::string typedAhead;
};
std::optional<HandOff> ReadHandOff(const std::string& file);

// Whether two terminal modes are the same in every flag and in VMIN, VTIME.
bool SameMode(const struct termios& a, const struct termios& b);

}  // namespace q_process
