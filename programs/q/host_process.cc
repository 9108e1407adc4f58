// The host program q: its options, the start-up (drives, where the process
// stands, the other drives' directories), typed paths read as cd reads
// them, and main. It is the top of the host's build: it calls the core, and
// what it settles at start-up it hands down to the ends and the seam's
// answers below the core (host_ends.h), which never call back up.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

#include "core/services/console_services.h"
#include "core/driver/command_driver.h"
#include "hand_off_file.h"
#include "host_ends.h"
#include "host_options.h"
#include "host_storage.h"
#include "host_texts.h"
#include "live_count.h"
#include "core/seam/low_level.h"
#include "core/seam/switch_words.h"
#include "machine.h"
#include "match_list.h"
#include "read_ahead.h"
#include "shell_files.h"
#include "terminal_console.h"
#include "typed_path.h"
#include "working_directory.h"

using host_ends::DriveRootText;
using host_ends::EnterTyped;
using host_ends::start;
using host_ends::TellPerson;
using host_ends::WriteAll;

namespace {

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

// The path the working directory had, when it is gone and the run starts
// from an ancestor of it; empty otherwise.
std::string goneDirectory;

// Where typed paths are read from, as cd reads them: the shell's name for
// where it stands, or the path a directory that is gone had (up one level
// from it is its parent, not the parent's parent).
const std::string& TypedPathsFrom() { return goneDirectory.empty() ? start.logical : goneDirectory; }

// Sets the machine where the process stands; false, with a line for the
// person, when it cannot.
bool StartWhereTheProcessStands() {
  std::string error;
  if (!host_storage::ConfigureDrives(getenv("Q_DRIVES"), error)) {
    TellPerson(error);
    return false;
  }
  std::string note;
  const bool found = working_directory::FindStart(start.hostPath, goneDirectory, note);
  if (!note.empty()) TellPerson(note);
  if (!found) return false;
  start.logical = typed_path::LogicalWorkingDirectory(getenv("PWD"), start.hostPath);
  std::vector<std::string> rest;
  const int drive = host_storage::DriveHolding(start.hostPath, rest);
  storage::Components presented;
  if (drive == 0 || !host_storage::PresentChain(drive, rest, presented)) {
    TellPerson("the working directory " + start.hostPath + " is on no drive of Q_DRIVES");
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
    TellPerson("the working directory " + start.hostPath + " is too deep for q");
    return false;
  }
  machine::SetCriticalVector(ReportCriticalError);
  start.started = true;
  return true;
}

// The handler of the program's allocations during the walk.
void WalkOutOfMemory() {
  // A thread that reads ahead only gives up reading ahead.
  if (read_ahead::InReadAheadThread()) throw std::bad_alloc();
  host_ends::EndOutOfMemory();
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

// `q -`: back where the shell was before. The shell functions pass their
// previous directory as Q_OLDPWD; OLDPWD serves where the shell exports it.
// Without one it ends as every miss does, the hand-off naming where the
// shell stands.
[[noreturn]] void GoBack() {
  const char* previous = getenv("Q_OLDPWD");
  if (previous == nullptr || previous[0] == '\0') previous = getenv("OLDPWD");
  if (previous == nullptr || previous[0] == '\0') host_ends::EndStaying("no previous directory");
  if (previous[0] != '/' || !typed_path::CanEnter(previous)) {
    host_ends::EndStaying(std::string(previous) + ": no such directory");
  }
  // As cd - does, it says where it goes.
  WriteAll(1, std::string(previous) + "\n");
  EnterTyped(previous);
}

bool SearchingNearestFirst() { return start.searchPlan != SearchPlan::kDriveByDrive; }

// A typed path as cd reads it from where the shell stands ("~" as the home,
// which a quoted word keeps).
std::string TypedAsCdReadsIt(const std::string& typed) {
  const char* home = getenv("HOME");
  if (SearchingNearestFirst() && (typed == "~" || typed.rfind("~/", 0) == 0) && home != nullptr &&
      home[0] == '/') {
    return typed_path::Lexical("/", home + typed.substr(1));
  }
  return typed_path::Lexical(TypedPathsFrom(), typed);
}

// The one argument, when there is one that a path may be.
const std::string* OneArgument() {
  if (start.arguments.size() != 1 || start.arguments[0].empty() ||
      host_texts::IsSwitchWord(start.arguments[0])) {
    return nullptr;
  }
  return &start.arguments[0];
}

// Searching nearest first, an argument that names a file ends the run as cd
// ends: nothing is searched for, status 1.
bool NamesAFile() {
  const std::string* typed = OneArgument();
  if (!SearchingNearestFirst() || typed == nullptr) return false;
  struct stat st;
  const std::string path = TypedAsCdReadsIt(*typed);
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  TellPerson(*typed + ": not a directory");
  return true;
}

// A typed path written as one that names no directory is searched for in
// the longest part of it that does, below it only: `q /usr/webap` looks in
// /usr, not over the whole disk.
void AnchorInWhatExists(const std::string& path) {
  std::vector<std::string> rest;
  const std::string anchor = typed_path::LongestEntered(path, rest);
  char* real = realpath(anchor.c_str(), nullptr);
  if (real == nullptr || rest.empty()) {
    free(real);
    return;
  }
  std::vector<std::string> names;
  const int drive = host_storage::DriveHolding(real, names);
  free(real);
  storage::Components presented;
  if (drive == 0 || !host_storage::PresentChain(drive, names, presented)) return;
  std::string here = DriveRootText(drive);
  for (size_t i = 0; i < presented.size(); ++i) here += (i > 0 ? "\\" : "") + presented[i];
  machine::SelectDrive(drive);
  if (machine::ChangeDirectory(here) != 0) return;
  // The names past it take the typed path's place; a switch word stays.
  std::vector<std::string> arguments;
  for (const std::string& argument : start.arguments) {
    if (host_texts::IsSwitchWord(argument)) arguments.push_back(argument);
  }
  arguments.insert(arguments.begin(), rest.begin(), rest.end());
  start.arguments = std::move(arguments);
  start.searchPlan = SearchPlan::kNearestBelow;
  start.anchored = true;
}

// The one argument besides the switch words, or nullptr.
const std::string* TypedArgument() {
  const std::string* typed = nullptr;
  for (const std::string& argument : start.arguments) {
    if (host_texts::IsSwitchWord(argument)) continue;
    if (typed != nullptr || argument.empty()) return nullptr;
    typed = &argument;
  }
  return typed;
}

// What was typed, read once for the run, its offers and the list alike: no
// argument (up one level); one that names a directory as cd reads it (that
// directory; written as a path, it is also what /A and the list give); one
// written as a path that names none (a search anchored in what exists).
// Anything else is the DOS program's to read.
void TakeTypedPath(bool listing) {
  if (start.arguments.empty()) {
    // Up one level, as cd .. goes: from the name the shell shows, and on
    // the host from a drive's root too, which is a directory like any other.
    if (!listing && (SearchingNearestFirst() || TypedPathsFrom() != start.hostPath)) {
      EnterTyped(typed_path::Lexical(TypedPathsFrom(), ".."));
    }
    return;
  }
  const std::string* found = TypedArgument();
  if (found == nullptr) return;
  const std::string typed = *found;
  const bool alone = start.arguments.size() == 1;
  const std::string logical = TypedAsCdReadsIt(typed);
  const bool path = SearchingNearestFirst() && typed_path::WrittenAsPath(typed) && typed != "." &&
                    typed != "..";
  if (typed_path::CanEnter(logical)) {
    if (listing && path) {
      match_list::Write(logical);
      match_list::End();
    }
    if (!listing && (alone || path)) EnterTyped(logical);
  } else if (path) {
    AnchorInWhatExists(logical);
    return;
  }
  // Not there as typed: the same path from here in any case, as the drives
  // present names, still before the DOS program reads it.
  const bool fromHere = typed[0] != '/' && !(typed.size() >= 2 && typed[1] == ':');
  if (!listing && alone && fromHere &&
      machine::ChangeDirectory(host_texts::CommandTail({typed})) == 0) {
    EndProgram();
  }
}

// The help names the drives; nothing below a drive's root is read.
int ShowHelpScreen() {
  std::string error;
  if (!host_storage::ConfigureDrives(getenv("Q_DRIVES"), error)) {
    TellPerson(error);
    return 2;
  }
  host_ends::ShowLinuxHelp();
}

// A help word alone ("?", "/?", "/H", "/HELP"), which asks the DOS program
// for its help.
bool AsksForHelp(const std::vector<std::string>& operands) {
  if (operands.size() != 1) return false;
  const std::string tail = host_texts::CommandTail(operands);
  for (std::string_view word : kHelpWords) {
    if (tail == word) return true;
  }
  return false;
}

// The text of `--init SHELL`: a line that names this very program, then the
// shell file, which runs the program so named. So a q-chdir that is on no
// PATH (a build in a clone) loads as one that is; a program whose own path
// cannot be read leaves the file to look for q-chdir as sourced files do.
std::string InitText(const std::string& shell, std::string_view file) {
  std::string text;
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length > 0 && static_cast<size_t>(length) < sizeof path && path[0] == '/') {
    const std::string program(path, static_cast<size_t>(length));
    std::string quoted = "'";
    for (char c : program) {
      // bash and zsh close the quote for a quote; fish escapes it, and "\".
      if (c == '\\' && shell == "fish") {
        quoted += "\\\\";
      } else if (c == '\'') {
        quoted += shell == "fish" ? "\\'" : "'\\''";
      } else {
        quoted += c;
      }
    }
    quoted += "'";
    text = shell == "fish" ? "set -l __q_init_program " + quoted + "\n"
                           : "__q_init_program=" + quoted + "\n";
  }
  text += file;
  return text;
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
  start.arguments = request.operands;
  switch (request.action) {
    case host_options::Action::kUsage:
      TellPerson(request.error);
      return 2;
    case host_options::Action::kVersion:
      WriteAll(1, Q_PROGRAM_NAME " " Q_VERSION "\n");
      return 0;
    case host_options::Action::kInit: {
      const std::string_view file = shell_files::For(request.shell);
      if (file.empty()) {
        TellPerson("--init: no shell function for " + request.shell +
                   "; there are bash, zsh and fish");
        return 2;
      }
      WriteAll(1, InitText(request.shell, file));
      return 0;
    }
    case host_options::Action::kHelp:
    case host_options::Action::kBack:
    case host_options::Action::kRun:
    case host_options::Action::kList:
      break;
  }
  const bool listing = request.action == host_options::Action::kList;
  const char* handOffName = listing ? nullptr : getenv("Q_CWD_FILE");
  if (handOffName != nullptr && handOffName[0] != '\0') {
    std::string error;
    start.handOffFd = hand_off_file::Open(handOffName, error);
    if (start.handOffFd < 0) {
      TellPerson(error);
      return 2;
    }
  }
  // Q_ORDER=dos searches as DOS does, drive by drive from C, so that one set
  // of cases can hold the host to what the other builds do; unset (or
  // "near") the walk goes nearest first by steps from where the person stands.
  const char* order = getenv("Q_ORDER");
  const std::string orderText = order != nullptr ? order : "";
  if (orderText == "dos") {
    start.searchPlan = SearchPlan::kDriveByDrive;
    start.dosManners = true;
  } else if (!orderText.empty() && orderText != "near") {
    TellPerson("Q_ORDER=" + orderText + ": the orders are near (the default) and dos");
    return 2;
  }
  // The DOS program's help words give its own screen where its ways are
  // asked for; elsewhere they give the help of a Linux command, as -h does.
  if (request.action == host_options::Action::kHelp ||
      (!start.dosManners && request.action == host_options::Action::kRun &&
       AsksForHelp(request.operands))) {
    return ShowHelpScreen();
  }
  if (!StartWhereTheProcessStands()) return 2;
  host_storage::WalkAsOneTree(start.searchPlan != SearchPlan::kDriveByDrive);
  if (request.action != host_options::Action::kBack && NamesAFile()) return 1;
  if (listing) match_list::Start(request.listing, startedAt);
  console::StartConsole(!listing);
  // The live count would write over a picker's screen or a shell's prompt.
  live_count::Start(!listing);
  std::set_new_handler(WalkOutOfMemory);
  if (request.action == host_options::Action::kBack) GoBack();
  TakeTypedPath(listing);
  // The offers of /A are the list.
  if (listing) start.arguments.push_back("/A");
  RunCommand();
}
