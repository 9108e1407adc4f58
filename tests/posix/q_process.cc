// Starts q under a pseudo-terminal with a go-between for a shell, and
// watches it.
#include "q_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>

namespace q_process {
namespace {

// How long a test waits for q before taking it as hung. Only a guard: no
// test's outcome depends on how long anything takes.
constexpr auto kPatience = std::chrono::seconds(20);

// A record of the status pipe. Both ends run the same forked program, so its raw bytes can be sent
// as they lie in memory, padding included.
struct Report {
  char kind;  // 'P' q's pid, 'S' stopped, 'C' continued, 'E' ended (wait status)
  // For 'P' the pid, for 'S' the stop signal, for 'C' zero, for 'E' the raw status from waitpid,
  // decoded only in Pump.
  int value;
};

// A q that has already ended (it may, before its input is written, on a
// loaded machine) has closed its end: the write fails, and must not end the
// test with SIGPIPE. Only this process ignores it, and only meanwhile; the
// children made before keep their own disposition.
void WriteAll(int fd, std::string_view bytes) {
  struct sigaction ignore = {}, before = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &before);
  struct Restore {
    struct sigaction& action;
    ~Restore() { sigaction(SIGPIPE, &action, nullptr); }
  } restore{before};
  while (!bytes.empty()) {
    const ssize_t wrote = write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(wrote));
  }
}

// What `stty -g` prints for the terminal `name`, opened without making it
// anyone's controlling terminal.
std::string SttyOf(const std::string& name) {
  const int terminal = open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return "(cannot open " + name + ")";
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(terminal);
    return "(no pipe)";
  }
  // A failed fork needs no branch here: with the write end closed below, the read loop ends at
  // once, and child < 0 then gives "(stty failed)".
  const pid_t child = fork();
  if (child == 0) {
    dup2(terminal, 0);
    dup2(out[1], 1);
    execlp("stty", "stty", "-g", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(terminal);
  // While this copy of the write end is open, the read loop would never see the end of the output.
  close(out[1]);
  std::string printed;
  char buffer[256];
  for (;;) {
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    printed.append(buffer, static_cast<size_t>(got));
  }
  close(out[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return "(stty failed)";
  }
  return printed;
}

void Pipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

// The go-between: leads the session, makes q the terminal's foreground job,
// reports what becomes of it.
[[noreturn]] void BeTheShell(const Launch& launch, int slave, int input, int out, int err,
                             int status) {
  // The test's own ends of the pipes must not stay open here, or q would
  // never see the end of its input.
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != slave && fd != input && fd != out && fd != err && fd != status) close(fd);
  }
  // Must come before TIOCSCTTY: only a session leader without a controlling terminal can take one.
  setsid();
  if (launch.terminal) ioctl(slave, TIOCSCTTY, 0);
  // Holds q back until the go-between has made it the foreground job. Otherwise q could use the
  // terminal too early and be stopped as a background job.
  int go[2];
  if (pipe2(go, O_CLOEXEC) != 0) _exit(126);
  std::vector<std::string> environment;
  if (const char* path = getenv("PATH")) environment.push_back(std::string("PATH=") + path);
  for (const auto& [name, value] : launch.environment) environment.push_back(name + "=" + value);
  // Pointers are taken only once the strings' vector is complete, since its growth would move the
  // strings. The same holds for argv below.
  std::vector<char*> envp;
  for (std::string& each : environment) envp.push_back(each.data());
  envp.push_back(nullptr);
  std::string program = Program();
  std::vector<std::string> arguments = {"q"};
  arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv;
  for (std::string& each : arguments) argv.push_back(each.data());
  argv.push_back(nullptr);

  const pid_t q = fork();
  if (q == 0) {
    // Done here and again in the parent, so the group exists whichever of the two runs first.
    setpgid(0, 0);
    // A test that sends a signal whose default dumps core wants no core file.
    const struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    char ready = 0;
    while (read(go[0], &ready, 1) < 0 && errno == EINTR) {
    }
    const int none = open("/dev/null", O_RDWR);
    const int terminal = launch.terminal ? slave : none;
    dup2(input >= 0 ? input : terminal, 0);
    dup2(launch.outputToTerminal ? terminal : out, 1);
    // outputToTerminal takes both streams to the terminal; errorToTerminal takes only this one,
    // leaving standard output on its pipe. Without a terminal, either means /dev/null.
    dup2(launch.outputToTerminal || launch.errorToTerminal ? terminal : err, 2);
    // Replaces what the dup2 calls above set up, so a named file wins over pipe and terminal. The
    // mode 0600 counts only for errorTo, the one opened with O_CREAT; outputTo must already exist.
    const auto reopen = [](const std::string& file, int flags, int fd) {
      const int opened = open(file.c_str(), flags, 0600);
      if (opened < 0 || dup2(opened, fd) < 0) _exit(123);
      close(opened);
    };
    if (!launch.inputFrom.empty()) reopen(launch.inputFrom, O_RDONLY, 0);
    if (!launch.outputTo.empty()) reopen(launch.outputTo, O_WRONLY, 1);
    if (!launch.errorTo.empty()) reopen(launch.errorTo, O_WRONLY | O_CREAT | O_TRUNC, 2);
    for (int fd : launch.closed) close(fd);
    // Comes after the files are opened, so relative names of those are taken from the test's own
    // directory, not from q's.
    if (chdir(launch.directory.c_str()) != 0) _exit(125);
    // The path is looked up again from inside the directory, so it has to be absolute, and rmdir
    // needs it empty. With `remade`, q still stands in the removed directory, while the name leads
    // to a new one.
    if (launch.directoryGone && rmdir(launch.directory.c_str()) != 0) _exit(122);
    if (launch.remade && mkdir(launch.directory.c_str(), 0755) != 0) _exit(122);
    if (launch.fileSizeBytes != 0) {
      const rlim_t bytes = static_cast<rlim_t>(launch.fileSizeBytes);
      const struct rlimit size = {bytes, bytes};
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(121);
    }
    // Ignored signals stay ignored across execve, whereas handlers would be reset.
    for (int signal : launch.ignored) ::signal(signal, SIG_IGN);
    // Set last, so that the preparations above do not run under the limit. A value of 65536 KiB
    // becomes 67108864 bytes.
    if (launch.addressSpaceKiB != 0) {
      const rlim_t bytes = static_cast<rlim_t>(launch.addressSpaceKiB) * 1024;
      const struct rlimit space = {bytes, bytes};
      if (setrlimit(RLIMIT_AS, &space) != 0) _exit(121);
    }
    execve(program.c_str(), argv.data(), envp.data());
    // _exit rather than exit, so that this copy of the test process does not run its exit handlers
    // or flush its buffered output a second time.
    _exit(127);
  }
  setpgid(q, q);
  // The go-between's own group is still in the foreground at this point, so the call does not stop
  // it with SIGTTOU.
  if (launch.terminal) tcsetpgrp(slave, q);
  WriteAll(go[1], "g");
  close(go[1]);
  // The go-between outlives q's start, so copies kept here would hold the pipes and the terminal
  // open, and the readers in Pump would not see their end when q exits.
  for (int fd : {slave, input, out, err}) {
    if (fd >= 0) close(fd);
  }
  Report report{'P', q};
  WriteAll(status, std::string_view(reinterpret_cast<const char*>(&report), sizeof report));
  for (;;) {
    int how = 0;
    // The flags make waitpid return for stops and continuations as well as for the end. Ctrl-Z,
    // for instance, gives an 'S' report with SIGTSTP.
    if (waitpid(q, &how, WUNTRACED | WCONTINUED) < 0) {
      if (errno == EINTR) continue;
      _exit(124);
    }
    report = Report{'E', how};
    if (WIFSTOPPED(how)) report = Report{'S', WSTOPSIG(how)};
    if (WIFCONTINUED(how)) report = Report{'C', 0};
    WriteAll(status, std::string_view(reinterpret_cast<const char*>(&report), sizeof report));
    if (report.kind == 'E') _exit(0);
  }
}

}  // namespace

std::string Program() { return Q_PROGRAM; }

std::string QProcess::TerminalSettings() const {
  return terminalName_.empty() ? "(no terminal)" : SttyOf(terminalName_);
}

// Each field ends with a NUL byte, so "/a\0C=/a\0\0" gives "/a", "C=/a" and an empty typedAhead. A
// file that cannot be opened fails at the first field and gives nullopt too.
std::optional<HandOff> ReadHandOff(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  HandOff handOff;
  if (!std::getline(in, handOff.hostPath, '\0') || !std::getline(in, handOff.driveDirs, '\0') ||
      !std::getline(in, handOff.typedAhead, '\0')) {
    return std::nullopt;
  }
  return handOff;
}

// Of the control characters only VMIN and VTIME are compared; a changed interrupt key or line
// speed goes unnoticed.
bool SameMode(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

QProcess::QProcess(const Launch& launch) {
  int slave = -1;
  if (launch.terminal) {
    if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) {
      throw std::runtime_error("openpty failed");
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    if (launch.echoOff) {
      struct termios mode;
      tcgetattr(master_, &mode);
      mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
      tcsetattr(master_, TCSANOW, &mode);
    }
    tcgetattr(master_, &initial_);
    if (launch.outputHeld) tcflow(slave, TCOOFF);
    const char* name = ttyname(slave);
    terminalName_ = name != nullptr ? name : "";
    initialSettings_ = SttyOf(terminalName_);
    WriteAll(master_, launch.typedBefore);
    // The line discipline takes what the master writes a moment later, on a
    // kernel worker, and reads a CR as the mode is then: typed before q
    // made the terminal raw means taken before q starts. In a canonical
    // mode a line ended shows as input waiting on the slave once taken;
    // keys with no line end read the same in either mode.
    const bool crEndsLine = (initial_.c_iflag & ICRNL) && !(initial_.c_iflag & IGNCR);
    const bool lineEnded = launch.typedBefore.find('\n') != std::string::npos ||
                           (crEndsLine && launch.typedBefore.find('\r') != std::string::npos);
    if ((initial_.c_lflag & ICANON) && lineEnded) {
      struct pollfd taken = {slave, POLLIN, 0};
      while (poll(&taken, 1, 10000) < 0 && errno == EINTR) {
      }
    }
    // Read through a copy, which is closed once nobody holds the other side;
    // the master itself stays open, so the terminal's mode can still be read.
    screen_fd_ = fcntl(master_, F_DUPFD_CLOEXEC, 0);
  }
  int out[2], err[2], status[2], input[2] = {-1, -1};
  Pipe(out);
  Pipe(err);
  Pipe(status);
  if (launch.input) Pipe(input);
  between_ = fork();
  if (between_ < 0) throw std::runtime_error("fork failed");
  if (between_ == 0) BeTheShell(launch, slave, input[0], out[1], err[1], status[1]);
  for (int fd : {slave, out[1], err[1], status[1], input[0]}) {
    if (fd >= 0) close(fd);
  }
  out_fd_ = out[0];
  err_fd_ = err[0];
  status_fd_ = status[0];
  if (launch.input) {
    in_fd_ = input[1];
    WriteAll(in_fd_, *launch.input);
    if (!launch.inputStaysOpen) {
      close(in_fd_);
      in_fd_ = -1;
    }
  }
  // q's pid comes first from the go-between.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (q_ < 0 && std::chrono::steady_clock::now() < deadline && Pump(100)) {
  }
}

// SIGKILL ends even a stopped q. The go-between exits after reporting q's end, and is reaped last
// so that no zombie stays behind.
QProcess::~QProcess() {
  if (!ending_ && q_ > 0) {
    kill(q_, SIGKILL);
    Wait();
  }
  for (int fd : {master_, screen_fd_, out_fd_, err_fd_, in_fd_, status_fd_, gate_fd_}) {
    if (fd >= 0) close(fd);
  }
  if (between_ > 0) waitpid(between_, nullptr, 0);
}

// Does one poll and at most one read from each ready descriptor. A timeout or an interruption
// still counts as true; false means that nothing is open any more or that poll failed.
bool QProcess::Pump(int milliseconds) {
  struct pollfd fds[4];
  int* owners[4] = {&screen_fd_, &out_fd_, &err_fd_, &status_fd_};
  std::string* sinks[4] = {&screen_, &out_, &err_, nullptr};
  nfds_t count = 0;
  int which[4];
  for (int i = 0; i < 4; ++i) {
    if (*owners[i] < 0) continue;
    fds[count] = {*owners[i], POLLIN, 0};
    which[count++] = i;
  }
  if (count == 0) return false;
  const int ready = poll(fds, count, milliseconds);
  if (ready <= 0) return ready == 0 || errno == EINTR;
  for (nfds_t k = 0; k < count; ++k) {
    // A hang-up also leads to a read, so bytes left in a pipe are collected before its end is
    // seen.
    if (fds[k].revents == 0) continue;
    const int i = which[k];
    char buffer[4096];
    // Takes one report at a time. If a stop and a continuation are both waiting, WaitForStop still
    // gets to see stopped_ set between two calls.
    const ssize_t got = read(*owners[i], buffer, i == 3 ? sizeof(Report) : sizeof buffer);
    // A pipe ends with 0, while a Linux pseudo-terminal master fails with EIO once the last holder
    // of the other side is gone. Both close the descriptor, and -1 takes it out of later polls.
    if (got <= 0) {
      close(*owners[i]);
      *owners[i] = -1;
      continue;
    }
    if (sinks[i] != nullptr) {
      sinks[i]->append(buffer, static_cast<size_t>(got));
      continue;
    }
    Report report;
    if (static_cast<size_t>(got) != sizeof report) continue;
    memcpy(&report, buffer, sizeof report);
    if (report.kind == 'P') q_ = report.value;
    if (report.kind == 'S') stopped_ = true;
    if (report.kind == 'C') stopped_ = false;
    if (report.kind == 'E') {
      Ending ending;
      // An exit with 3 gives exited true, code 3, signal 0; a death by SIGKILL gives exited false,
      // code -1, signal 9.
      ending.exited = WIFEXITED(report.value);
      ending.code = ending.exited ? WEXITSTATUS(report.value) : -1;
      ending.signal = WIFSIGNALED(report.value) ? WTERMSIG(report.value) : 0;
      ending_ = ending;
    }
  }
  return true;
}

void QProcess::Type(std::string_view keys) { WriteAll(master_, keys); }

void QProcess::WriteInput(std::string_view bytes) {
  if (in_fd_ >= 0) WriteAll(in_fd_, bytes);
}

void QProcess::Signal(int signal) {
  if (q_ > 0) kill(q_, signal);
}

// Checks `done` before looking at ending_, so output already collected counts even after q has
// ended.
bool QProcess::WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (ending_ || std::chrono::steady_clock::now() > deadline || !Pump(50)) return done();
  }
  return true;
}

bool QProcess::WaitForOutput(std::string_view text) {
  return WaitUntil([&] { return out_.find(text) != std::string::npos; });
}

bool QProcess::WaitForScreen(const std::function<bool(const std::string&)>& shows) {
  return WaitUntil([&] { return shows(screen_); });
}

bool QProcess::WaitForStop() {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!stopped_) {
    if (ending_ || std::chrono::steady_clock::now() > deadline || !Pump(50)) return stopped_;
  }
  return true;
}

// `value` must lie within `mask`, or it can never match. With mask ICANON | ECHO and value 0 it
// waits until both are off. The mode is polled, and Pump only keeps q's output flowing meanwhile.
bool QProcess::WaitForLocalModes(tcflag_t mask, tcflag_t value) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while ((TerminalMode().c_lflag & mask) != value) {
    if (ending_ || std::chrono::steady_clock::now() > deadline) return false;
    Pump(20);
  }
  return true;
}

namespace {

// The bytes that the thread `pid` is blocked writing to `fd`, if it is;
// `shown` false when /proc does not show its calls to this process.
std::optional<std::string> BlockedWriteOf(pid_t pid, int fd, bool& shown) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream call(proc + "/syscall");
  // "running", or the call's number and its arguments in hex.
  std::string number, descriptor, buffer, count;
  shown = static_cast<bool>(call >> number);
  // A thread that is "running" has no arguments to read, so this gives nullopt with `shown` still
  // true, and the caller tries again. Base 0 lets strtol take the 0x prefix.
  if (!shown || !(call >> descriptor >> buffer >> count) || number != std::to_string(SYS_write) ||
      strtol(descriptor.c_str(), nullptr, 0) != fd) {
    return std::nullopt;
  }
  const uint64_t at = strtoull(buffer.c_str(), nullptr, 0);
  // At most 65536 bytes are fetched, however long the write is.
  const size_t length = std::min<size_t>(strtoull(count.c_str(), nullptr, 0), 1 << 16);
  const int memory = open((proc + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  shown = memory >= 0;
  if (memory < 0) return std::nullopt;
  std::string bytes(length, '\0');
  // In /proc's mem file the offset is the address in q's memory. The read may fall short, hence
  // the resize below.
  const ssize_t got = pread(memory, bytes.data(), length, static_cast<off_t>(at));
  close(memory);
  shown = got >= 0;
  if (got < 0) return std::nullopt;
  bytes.resize(static_cast<size_t>(got));
  return bytes;
}

}  // namespace

std::optional<std::string> QProcess::WaitForBlockedWrite(int fd) {
  std::optional<std::string> bytes;
  bool shown = true;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!(bytes = BlockedWriteOf(q_, fd, shown))) {
    if (!shown || ending_ || std::chrono::steady_clock::now() > deadline) return std::nullopt;
    Pump(20);
  }
  return bytes;
}

void QProcess::HoldOutput(bool held) {
  // Opened just for this call: a descriptor kept here would hold the terminal open, and the screen
  // would not reach its end in Wait.
  const int terminal = open(terminalName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return;
  tcflow(terminal, held ? TCOOFF : TCOON);
  close(terminal);
}

bool QProcess::WaitAtGate(const std::string& fifo) {
  OpenGate();
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  // Opening to write without waiting succeeds only once someone reads.
  while ((gate_fd_ = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
    // ENXIO means that nobody has the FIFO open to read yet. Any other error, such as a missing
    // file, ends the wait at once.
    if (errno != ENXIO || ending_ || std::chrono::steady_clock::now() > deadline) return false;
    Pump(20);
  }
  return true;
}

// Closing the only write end held here gives a reader of the FIFO its end of file. Harmless when
// no gate is held.
void QProcess::OpenGate() {
  if (gate_fd_ >= 0) close(gate_fd_);
  gate_fd_ = -1;
}

Ending QProcess::Wait() {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  bool killed = false;
  // The terminal's last bytes may come after the end is reported: it is
  // read until nobody holds it, unless something else keeps it open.
  while (!ending_ || out_fd_ >= 0 || err_fd_ >= 0 || screen_fd_ >= 0) {
    const bool late = std::chrono::steady_clock::now() > deadline;
    // q has ended and its pipes are drained, but some other process still holds the terminal;
    // waiting longer would bring no ending.
    if (late && ending_ && out_fd_ < 0 && err_fd_ < 0) break;
    // Kills only once, then keeps pumping until the go-between reports the end, so the result
    // shows the SIGKILL.
    if (!killed && late && q_ > 0) {
      kill(q_, SIGKILL);
      killed = true;
    }
    if (!Pump(50) && !ending_) break;
  }
  // Without any report this is the default Ending: not exited, code -1, signal 0.
  return ending_.value_or(Ending{});
}

// Asks through master_, which stays open after q and the reading copy are gone. Without a terminal
// the mode is all zeros.
struct termios QProcess::TerminalMode() const {
  struct termios mode = {};
  if (master_ >= 0) tcgetattr(master_, &mode);
  return mode;
}

}  // namespace q_process
