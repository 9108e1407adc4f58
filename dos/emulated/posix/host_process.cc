// The host process: start-up (drives, where the process stands, the other
// drives' directories), the command tail, and every end with its hand-off.
//
// A process cannot move its parent shell, so the result is handed over:
// with Q_CWD_FILE naming a file, every end writes there the host path of the
// final current directory, a NUL, every drive's directory in DOS form (the
// value for Q_DRIVE_DIRS), and a NUL; the shell function then changes
// directory. An empty first field means the final directory could not be
// named on the host. A start-up that fails writes nothing at all, so the
// shell function changes nothing. The file is opened at start-up (see
// hand_off_file.h): one that cannot be used ends the program there, before
// anything is walked.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console_services.h"
#include "driver/command_driver.h"
#include "hand_off_file.h"
#include "host_storage.h"
#include "host_texts.h"
#include "low_level.h"
#include "machine.h"
#include "terminal_console.h"

namespace {

std::vector<std::string> arguments;
std::string startHostPath;
bool started = false;  // the machine holds the start position: there is something to hand over
int handOffFd = -1;    // Q_CWD_FILE, open since start-up

void TellPerson(const std::string& line) {
  const std::string shown = "q: " + host_texts::ForPerson(line) + "\n";
  size_t done = 0;
  while (done < shown.size()) {
    const ssize_t wrote = write(2, shown.data() + done, shown.size() - done);
    if (wrote <= 0 && errno != EINTR) return;
    if (wrote > 0) done += static_cast<size_t>(wrote);
  }
}

std::string DriveRootText(int drive) {
  return std::string(1, static_cast<char>('A' + drive - 1)) + ":\\";
}

// The line that loads the shell function, for the shell the person uses.
std::string LoadingLine() {
  const char* shell = getenv("SHELL");
  std::string name = shell != nullptr ? shell : "";
  name = name.substr(name.rfind('/') + 1);
  if (name == "fish") return "q --init fish | source";
  if (name == "zsh") return "eval \"$(q --init zsh)\"";
  return "eval \"$(q --init bash)\"";
}

// Why the run ended short, as the core noted it first; the exit status and
// the line on standard error come from it.
struct Noted {
  bool any = false;
  Outcome outcome = Outcome::kNotFound;
  std::string subject;
};
Noted noted;

// A cancel with a subject is one no person asked for (see EndWithoutAnswer).
int ExitStatus() {
  if (!noted.any) return 0;
  return noted.outcome == Outcome::kCancelled && noted.subject.empty() ? 128 + SIGINT : 1;
}

void TellOutcome() {
  if (!noted.any) return;
  switch (noted.outcome) {
    case Outcome::kNotFound:
      TellPerson("no directory found for " + noted.subject);
      break;
    case Outcome::kNoUsableDrive:
      TellPerson("no drive " + noted.subject);
      break;
    case Outcome::kAborted:
      TellPerson("search stopped");
      break;
    case Outcome::kCancelled:
      // Ctrl-C: the person pressed it and knows.
      if (!noted.subject.empty()) TellPerson("no answer to the offer: " + noted.subject);
      break;
  }
}

// False when the hand-off file could not be written.
bool HandOver() {
  if (!started) return true;
  started = false;  // once, whichever end comes first
  const int drive = machine::CurrentDrive();
  std::string hostPath;
  if (!host_storage::HostPath(drive, machine::CurrentComponents(drive), hostPath)) hostPath.clear();
  // A cancelled offer leaves the shell where it was.
  if (noted.any && noted.outcome == Outcome::kCancelled) hostPath.clear();
  const std::string typedAhead = console::TypedAhead();
  std::vector<host_texts::DriveDir> dirs;
  for (int each = 1; each <= 26; ++each) {
    if (storage::HasDrive(each)) dirs.push_back({each, machine::CurrentDirectoryText(each)});
  }
  if (handOffFd < 0) {
    // No shell function to give the keys back to: the terminal takes them
    // back itself where the system still allows it.
    console::GiveBackToTerminal(typedAhead);
    if (isatty(2) && !hostPath.empty() && hostPath != startHostPath) {
      TellPerson("would have gone to " + hostPath +
                 "; to make the change last, load the shell function: " + LoadingLine());
    }
    return true;
  }
  const std::string record =
      host_texts::HandOffRecord(hostPath, host_texts::DriveDirsText(dirs), typedAhead);
  std::string error;
  const bool written = hand_off_file::Write(handOffFd, record, error);
  handOffFd = -1;
  if (!written) TellPerson(error);
  return written;
}

// Outside the directory and find calls a device failure ends the program
// with the fatal report, as DOS's start-up arranges it; the machine's calls
// each install their own trap, so in practice only the start-up could meet
// one, and it installs this afterwards.
void ReportCriticalError(uint8_t code) {
  FatalErrorReport(CriticalErrorMessage(code, true, 0),
                   static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__builtin_return_address(0))));
}

// During start-up a drive whose directory fails simply starts at its root.
void IgnoreCriticalError(uint8_t) {}

// Sets the machine where the process stands; false, with a line for the
// person, when it cannot.
bool StartWhereTheProcessStands() {
  std::string error;
  if (!host_storage::ConfigureDrives(getenv("Q_DRIVES"), error)) {
    TellPerson(error);
    return false;
  }
  char* working = getcwd(nullptr, 0);
  char* real = working != nullptr ? realpath(working, nullptr) : nullptr;
  free(working);
  if (real == nullptr) {
    TellPerson(std::string("cannot read the working directory: ") + strerror(errno));
    return false;
  }
  startHostPath = real;
  free(real);
  std::vector<std::string> rest;
  const int drive = host_storage::DriveHolding(startHostPath, rest);
  storage::Components presented;
  if (drive == 0 || !host_storage::PresentChain(drive, rest, presented)) {
    TellPerson("the working directory " + startHostPath + " is on no drive of Q_DRIVES");
    return false;
  }
  machine::Reset();
  machine::SetPathLimit(PATH_MAX - 1);
  machine::SetCriticalVector(IgnoreCriticalError);
  // The other drives where the last run left them; a drive missing there, or
  // whose directory has gone, stays at its root.
  const char* dirs = getenv("Q_DRIVE_DIRS");
  for (const host_texts::DriveDir& dir : host_texts::ParseDriveDirs(dirs != nullptr ? dirs : "")) {
    if (dir.drive != drive && storage::HasDrive(dir.drive)) {
      machine::ChangeDirectory(DriveRootText(dir.drive) + dir.path);
    }
  }
  machine::SelectDrive(drive);
  std::string here = DriveRootText(drive);
  for (size_t i = 0; i < presented.size(); ++i) here += (i > 0 ? "\\" : "") + presented[i];
  if (machine::ChangeDirectory(here) != 0) {
    TellPerson("the working directory " + startHostPath + " is too deep for q");
    return false;
  }
  machine::SetCriticalVector(ReportCriticalError);
  started = true;
  return true;
}

}  // namespace

void CommandTail(Text& tail) {
  const std::string text = host_texts::CommandTail(arguments);
  AssignBytes(tail, reinterpret_cast<const uint8_t*>(text.data()),
              static_cast<uint32_t>(text.size()));
}

void NoteOutcome(Outcome outcome, const Text& subject) {
  // The Esc that stopped the walk was used; the keys typed after it were not.
  if (outcome == Outcome::kAborted) console::DropFirstKey();
  if (!noted.any) {
    noted.any = true;
    noted.outcome = outcome;
    noted.subject.assign(reinterpret_cast<const char*>(subject.bytes), subject.length);
  }
  // As cd to a directory that is not there, a drive that is not there ends
  // the run where it stands.
  if (outcome == Outcome::kNoUsableDrive) EndProgram();
}

// Offers name the directory as the shell will: its host path, whole.
bool WriteOfferPrompt(const Text& path) {
  if (path.length < 3 || path.bytes[1] != ':') return false;
  const int drive = path.bytes[0] - 'A' + 1;
  storage::Components dir;
  std::string name;
  for (uint16_t i = 3; i <= path.length; ++i) {
    if (i == path.length || path.bytes[i] == '\\') {
      if (!name.empty()) dir.push_back(name);
      name.clear();
    } else {
      name.push_back(static_cast<char>(path.bytes[i]));
    }
  }
  std::string hostPath;
  if (!host_storage::HostPath(drive, dir, hostPath)) return false;
  static Text prompt;
  hostPath.push_back('>');
  AssignBytes(prompt, reinterpret_cast<const uint8_t*>(hostPath.data()),
              static_cast<uint32_t>(hostPath.size()));
  if (prompt.length != hostPath.size()) return false;
  DosWriteText(prompt);
  return true;
}

void EndProgram() {
  const bool handedOver = HandOver();
  console::RestoreTerminal();
  TellOutcome();
  _exit(handedOver ? ExitStatus() : 2);
}

void EndWithoutAnswer(const std::string& why) {
  noted.any = true;
  noted.outcome = Outcome::kCancelled;
  noted.subject = why.empty() ? "no key" : why;
  EndProgram();
}

// A break ends the program as DOS's default break action does, with the
// changes made so far kept, and the status of a command that Ctrl-C ended
// (130); a request from outside to end (SIGTERM, SIGHUP) hands over too,
// then ends by its signal, so that whoever sent it sees that it was obeyed.
void EndByBreak(int signal) {
  HandOver();
  console::RestoreTerminal();
  if (signal != SIGINT) {
    ::signal(signal, SIG_DFL);
    raise(signal);
  }
  _exit(128 + SIGINT);
}

// A descriptor 0, 1 or 2 that the caller left closed would be given to the
// next file opened (the hand-off file, the terminal), and the program's
// output or its reading of keys would go there.
void OpenMissingStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int opened = open("/dev/null", O_RDWR);
      if (opened != fd) _exit(2);  // not even /dev/null: nothing can be trusted
    }
  }
}

int main(int argc, char** argv) {
  OpenMissingStandardStreams();
  arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
  const char* handOffName = getenv("Q_CWD_FILE");
  if (handOffName != nullptr && handOffName[0] != '\0') {
    std::string error;
    handOffFd = hand_off_file::Open(handOffName, error);
    if (handOffFd < 0) {
      TellPerson(error);
      return 2;
    }
  }
  if (!StartWhereTheProcessStands()) return 2;
  console::StartConsole();
  RunCommand();
}
