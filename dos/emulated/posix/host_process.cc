// The host process: its options, start-up (drives, where the process
// stands, the other drives' directories), typed paths read as cd reads them,
// the command tail, the host's answers to the seam's platform questions, and
// every end with its exit status and hand-off.
//
// A process cannot move its parent shell, so the result is handed over:
// with Q_CWD_FILE naming a file, every end writes there the host path of the
// final current directory, a NUL, every drive's directory in DOS form (the
// value for Q_DRIVE_DIRS), a NUL, the keys typed at the terminal that q read
// and did not use, and a NUL; the shell function then changes directory and
// gives the keys back. An empty first field means the shell stays (a
// cancelled offer) or the final directory could not be named on the host. A start-up that fails writes nothing at all, so the
// shell function changes nothing. The file is opened at start-up (see
// hand_off_file.h): one that cannot be used ends the program there, before
// anything is walked.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "console_services.h"
#include "driver/command_driver.h"
#include "hand_off_file.h"
#include "host_options.h"
#include "host_storage.h"
#include "host_texts.h"
#include "live_count.h"
#include "low_level.h"
#include "machine.h"
#include "match_list.h"
#include "platform_limits.h"
#include "shell_files.h"
#include "read_ahead.h"
#include "terminal_console.h"
#include "typed_path.h"
#include "working_directory.h"

namespace {

std::vector<std::string> arguments;  // the operands, what the DOS tail is made of
std::string startHostPath;
std::string logicalStart;  // the shell's own name for where it stands
bool started = false;      // the machine holds the start position: there is something to hand over
bool helpShown = false;
// Set when a typed path was entered: the hand-off gives the path as it was
// named, links and all, as cd leaves $PWD.
std::string typedDestination;
int handOffFd = -1;  // Q_CWD_FILE, open since start-up
SearchPlan searchPlan = SearchPlan::kNearestFirst;

void WriteAll(int fd, std::string_view bytes) {
  live_count::BeforeOutput();
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0 && errno != EINTR) return;
    if (wrote > 0) done += static_cast<size_t>(wrote);
  }
}

void TellPerson(const std::string& line) {
  WriteAll(2, "q: " + host_texts::ForPerson(line) + "\n");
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
    case Outcome::kNotFound: {
      // The component as the person typed it, where one argument was it.
      std::string typed = noted.subject;
      for (const std::string& argument : arguments) {
        if (host_texts::CommandTail({argument}) == noted.subject) typed = argument;
      }
      TellPerson("no directory found for " + typed);
      break;
    }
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
  // A listing changes nothing.
  if (!started || match_list::Active()) return true;
  started = false;  // once, whichever end comes first
  const int drive = machine::CurrentDrive();
  std::string hostPath;
  if (!host_storage::HostPath(drive, machine::CurrentComponents(drive), hostPath)) hostPath.clear();
  // A cancelled offer leaves the shell where it was.
  if (noted.any && noted.outcome == Outcome::kCancelled) hostPath.clear();
  if (!typedDestination.empty()) hostPath = typedDestination;
  std::string typedAhead = console::TypedAhead();
  // A shell whose function cannot put text into its next line (bash) asks
  // q to give the keys back to the terminal itself; what the system does
  // not take back still goes into the hand-off.
  const char* giveBack = getenv("Q_TYPEAHEAD");
  if (giveBack != nullptr && std::string_view(giveBack) == "terminal") {
    typedAhead.erase(0, console::GiveBackToTerminal(typedAhead));
  }
  std::vector<host_texts::DriveDir> dirs;
  for (int each = 1; each <= 26; ++each) {
    if (storage::HasDrive(each)) dirs.push_back({each, machine::CurrentDirectoryText(each)});
  }
  if (handOffFd < 0) {
    // No shell function to give the keys back to: the terminal takes them
    // back itself where the system still allows it.
    console::GiveBackToTerminal(typedAhead);
    if (isatty(2) && !hostPath.empty() && hostPath != startHostPath && hostPath != logicalStart) {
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
  std::string note;
  const bool found = working_directory::FindStart(startHostPath, note);
  if (!note.empty()) TellPerson(note);
  if (!found) return false;
  logicalStart = typed_path::LogicalWorkingDirectory(getenv("PWD"), startHostPath);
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

// The walk holds every directory it has yet to walk, so a tree large enough
// can use up the memory the process may have. That ends the run as a miss
// does, with a line that says why, rather than with a signal or a walk that
// silently skipped what it could not hold. The threads that read ahead may
// meet it too: they stop reading ahead and the walk goes on without them.
// The line is written with write() alone and the process ends at once.
[[noreturn]] void EndOutOfMemory() {
  // Should more than one thread come here at once, the first one ends the
  // process and the others wait for that.
  static std::atomic<bool> ending{false};
  if (ending.exchange(true)) {
    for (;;) pause();
  }
  static const char kLine[] = "q: the walk ran out of memory\n";
  live_count::Erase();
  ssize_t ignored = write(2, kLine, sizeof kLine - 1);
  (void)ignored;
  console::RestoreTerminal();
  _exit(1);
}

// The handler of the program's allocations during the walk.
void WalkOutOfMemory() {
  // A thread that reads ahead only gives up reading ahead.
  if (read_ahead::InReadAheadThread()) throw std::bad_alloc();
  EndOutOfMemory();
}

// Before the walk, running out of memory is a start-up that failed.
[[noreturn]] void StartOutOfMemory() {
  static const char kLine[] = "q: out of memory at start\n";
  ssize_t ignored = write(2, kLine, sizeof kLine - 1);
  (void)ignored;
  console::RestoreTerminal();
  _exit(2);
}

// Made before every other object of the program, some of which take their
// buffers from the heap before main, so that running out there too is a
// start-up that failed rather than an abort.
struct StartUpMemory {
  StartUpMemory() { std::set_new_handler(StartOutOfMemory); }
};
__attribute__((init_priority(101))) StartUpMemory startUpMemory;

}  // namespace

bool HidesDottedNames() { return true; }

uint8_t ArgumentSeparator() { return host_texts::kArgumentSeparator; }

SearchPlan ChosenSearchPlan() { return searchPlan; }
// The host gives the queue what the system gives the process.
bool QueueRingStorage::Grow(uint32_t atLeast) {
  void* grown = realloc(bytes, atLeast);
  if (grown == nullptr) EndOutOfMemory();
  bytes = static_cast<uint8_t*>(grown);
  capacity = atLeast;
  return true;
}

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
  // A walk meets the "." and ".." of a directory it lists, and a pattern
  // they fit offers them, last in the path: the directory's host path and
  // the dots after it name what the DOS path names.
  std::string dots;
  while (!dir.empty() && (dir.back() == "." || dir.back() == "..")) {
    dots.insert(0, "/" + dir.back());
    dir.pop_back();
  }
  std::string hostPath;
  if (!host_storage::HostPath(drive, dir, hostPath)) return false;
  hostPath += hostPath == "/" && !dots.empty() ? dots.substr(1) : dots;
  if (match_list::Active()) {
    if (!match_list::Write(hostPath)) EndProgram();
    return true;
  }
  static Text prompt;
  hostPath.push_back('>');
  AssignBytes(prompt, reinterpret_cast<const uint8_t*>(hostPath.data()),
              static_cast<uint32_t>(hostPath.size()));
  if (prompt.length != hostPath.size()) return false;
  DosWriteText(prompt);
  return true;
}

// After the DOS help screen, what the host adds: its own options, the
// drives, the statuses.
void WriteHostHelp() {
  std::string drives;
  for (int drive = 1; drive <= 26; ++drive) {
    const std::string root = host_storage::DriveRoot(drive);
    if (!root.empty())
      drives +=
          std::string(drives.empty() ? "" : "  ") + DriveRootText(drive).substr(0, 1) + "=" + root;
  }
  const std::string text =
      "On this system:\n"
      "q -               goes back where the shell was before, as cd - does\n"
      "q /path, q x/y    a path as cd reads it: from here first, then from the drive's root\n"
      "q '*doc'          quote a wildcard where the shell would expand it; \"*\" fits\n"
      "                  any run of characters, \"?\" one, as in the shell\n"
      "q -h, --help      shows this screen\n"
      "q --version       shows the version\n"
      "q --init SHELL    prints the shell function for bash, zsh or fish; load it with\n"
      "                    eval \"$(q --init bash)\"    in ~/.bashrc\n"
      "                    eval \"$(q --init zsh)\"     in ~/.zshrc\n"
      "                    q --init fish | source     in ~/.config/fish/config.fish\n"
      "q --list PATTERN  writes each match /A would offer, one host path a line, and\n"
      "                    goes nowhere: -0 ends each with NUL, --max N stops after N,\n"
      "                    --time-limit MS stops the walk after MS milliseconds\n"
      "q -- -x           looks for -x: -- ends the options\n"
      " \n"
      "Drives: Q_DRIVES=\"C=/srv/c;D=/mnt/data\" names each drive's host directory;\n"
      "unset, C is $HOME and D is /. Now: " +
      drives +
      "\n"
      "Order: the places nearby, then outward from here: this directory's subtree,\n"
      "each parent's, the rest of the drive, the other drives; a name found nowhere\n"
      "ends the run where it began. Q_ORDER=dos searches as DOS does, C first.\n"
      "Q_PROGRESS=0 hides the count a long walk shows on the terminal.\n"
      "Exit status: 0 went there (listed one), 1 found nowhere or stopped, 2 usage or\n"
      "start-up error, 130 Ctrl-C.\n";
  WriteAll(1, text);
}

[[noreturn]] void EnterTyped(const std::string& logical);

namespace {

// Where /A offers nothing and enters one directory instead (several
// components, which it cannot offer), that directory is the list.
[[noreturn]] void EndListing() {
  if (match_list::Written() == 0 && !noted.any) {
    const int drive = machine::CurrentDrive();
    std::string hostPath;
    if (host_storage::HostPath(drive, machine::CurrentComponents(drive), hostPath) &&
        hostPath != startHostPath) {
      match_list::Write(hostPath);
    }
  }
  match_list::End();
}

}  // namespace

void EndProgram() {
  live_count::Erase();
  if (match_list::Active()) EndListing();
  if (helpShown) {
    WriteHostHelp();
    _exit(0);
  }
  const bool handedOver = HandOver();
  console::RestoreTerminal();
  TellOutcome();
  // A break that came after the walk's last look for one, or while the end
  // was being written (a terminal whose output is held waits), still ends
  // the program as a break, so that whoever sent it sees it obeyed.
  console::ActOnBreak();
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
  live_count::Erase();
  HandOver();
  console::RestoreTerminal();
  if (signal != SIGINT) {
    ::signal(signal, SIG_DFL);
    raise(signal);
  }
  _exit(128 + SIGINT);
}

// Enters a typed path that names a host directory, links and all: the
// machine follows to where it really is, when that is on a drive, so the
// drives' directories stay true; the hand-off names it as typed.
void EnterTyped(const std::string& logical) {
  char* real = realpath(logical.c_str(), nullptr);
  if (real != nullptr) {
    std::vector<std::string> rest;
    const int drive = host_storage::DriveHolding(real, rest);
    storage::Components presented;
    if (drive != 0 && host_storage::PresentChain(drive, rest, presented)) {
      std::string here = DriveRootText(drive);
      for (size_t i = 0; i < presented.size(); ++i) here += (i > 0 ? "\\" : "") + presented[i];
      machine::SelectDrive(drive);
      machine::ChangeDirectory(here);
    }
    free(real);
  }
  typedDestination = logical;
  EndProgram();
}

namespace {

// `q -`: back where the shell was before. The shell functions pass their
// previous directory as Q_OLDPWD; OLDPWD serves where the shell exports it.
int GoBack() {
  const char* previous = getenv("Q_OLDPWD");
  if (previous == nullptr || previous[0] == '\0') previous = getenv("OLDPWD");
  if (previous == nullptr || previous[0] == '\0') {
    TellPerson("no previous directory");
    return 1;
  }
  if (previous[0] != '/' || !typed_path::CanEnter(previous)) {
    TellPerson(std::string(previous) + ": no such directory");
    return 1;
  }
  // As cd - does, it says where it goes.
  WriteAll(1, std::string(previous) + "\n");
  EnterTyped(previous);
}

int ShowHelpScreen() {
  std::string error;
  if (!host_storage::ConfigureDrives(getenv("Q_DRIVES"), error)) {
    TellPerson(error);
    return 2;
  }
  machine::Reset();
  helpShown = true;
  LearnLastDrive();
  ShowHelp();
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

}  // namespace

int main(int argc, char** argv) {
  // A listing's time limit counts from here.
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t startedAt = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  OpenMissingStandardStreams();
  const host_options::Request request =
      host_options::Read(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  arguments = request.operands;
  switch (request.action) {
    case host_options::Action::kUsage:
      TellPerson(request.error);
      return 2;
    case host_options::Action::kVersion:
      WriteAll(1, "q " Q_VERSION "\n");
      return 0;
    case host_options::Action::kInit: {
      const std::string_view file = shell_files::For(request.shell);
      if (file.empty()) {
        TellPerson("--init: no shell function for " + request.shell +
                   "; there are bash, zsh and fish");
        return 2;
      }
      WriteAll(1, file);
      return 0;
    }
    case host_options::Action::kHelp:
      return ShowHelpScreen();
    case host_options::Action::kBack:
    case host_options::Action::kRun:
    case host_options::Action::kList:
      break;
  }
  const bool listing = request.action == host_options::Action::kList;
  const char* handOffName = listing ? nullptr : getenv("Q_CWD_FILE");
  if (handOffName != nullptr && handOffName[0] != '\0') {
    std::string error;
    handOffFd = hand_off_file::Open(handOffName, error);
    if (handOffFd < 0) {
      TellPerson(error);
      return 2;
    }
  }
  // Q_ORDER=dos searches as DOS does, drive by drive from C, so that one set
  // of cases can hold the host to what the other builds do; unset (or
  // "near") the walk widens outward from where the person stands.
  const char* order = getenv("Q_ORDER");
  const std::string orderText = order != nullptr ? order : "";
  if (orderText == "dos") {
    searchPlan = SearchPlan::kDriveByDrive;
  } else if (!orderText.empty() && orderText != "near") {
    TellPerson("Q_ORDER=" + orderText + ": the orders are near (the default) and dos");
    return 2;
  }
  if (!StartWhereTheProcessStands()) return 2;
  if (listing) match_list::Start(request.listing, startedAt);
  console::StartConsole(!listing);
  // The live count would write over a picker's screen or a shell's prompt.
  live_count::Start(!listing);
  std::set_new_handler(WalkOutOfMemory);
  if (request.action == host_options::Action::kBack) return GoBack();
  if (listing) {
    // The offers of /A are the list; a typed path is no offer.
    arguments.push_back("/A");
    RunCommand();
  }
  // Up one level from a directory the shell reached through a link is up
  // from the name it shows, as cd .. goes.
  if (arguments.empty() && logicalStart != startHostPath) {
    EnterTyped(typed_path::Lexical(logicalStart, ".."));
  }
  // One argument that names a directory as cd reads it is that directory;
  // anything else is the DOS program's to read.
  if (arguments.size() == 1 && !arguments[0].empty() && !host_texts::IsSwitchWord(arguments[0])) {
    const std::string logical = typed_path::Lexical(logicalStart, arguments[0]);
    if (typed_path::CanEnter(logical)) EnterTyped(logical);
    // Not there as typed: the same path from here in any case, as the
    // drives present names, still before the DOS program tries it from the
    // drive's root.
    const std::string& typed = arguments[0];
    const bool fromHere = typed[0] != '/' && !(typed.size() >= 2 && typed[1] == ':');
    if (fromHere && machine::ChangeDirectory(host_texts::CommandTail({typed})) == 0) EndProgram();
  }
  RunCommand();
}
