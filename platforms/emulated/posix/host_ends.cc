// The host's ends and its answers to the seam (see host_ends.h).
#include "host_ends.h"

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "hand_off_file.h"
#include "host_storage.h"
#include "host_texts.h"
#include "live_count.h"
#include "machine.h"
#include "match_list.h"
#include "terminal_console.h"

namespace host_ends {

Start start;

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
  return storage::DriveRoot(drive);
}

}  // namespace host_ends

using host_ends::DriveRootText;
using host_ends::start;
using host_ends::TellPerson;
using host_ends::WriteAll;

namespace {

// Set when a typed path was entered: the hand-off gives the path as it was
// named, links and all, as cd leaves $PWD.
std::string typedDestination;

// The program as the person can call it: q-chdir where the first q-chdir
// on the PATH is this very program, else its own path (a build in a clone,
// which the person is trying before installing it), quoted where it holds
// more than a shell reads as one plain word.
std::string ProgramAsCalled() {
  struct stat self;
  if (stat("/proc/self/exe", &self) != 0) return "q-chdir";
  const char* searched = getenv("PATH");
  const std::string path = searched != nullptr ? searched : "";
  for (size_t from = 0; from <= path.size();) {
    size_t end = path.find(':', from);
    if (end == std::string::npos) end = path.size();
    const std::string dir = end > from ? path.substr(from, end - from) : ".";
    struct stat found;
    if (stat((dir + "/q-chdir").c_str(), &found) == 0) {
      if (found.st_dev == self.st_dev && found.st_ino == self.st_ino) return "q-chdir";
      break;
    }
    from = end + 1;
  }
  char real[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", real, sizeof real);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof real) return "q-chdir";
  const std::string program(real, static_cast<size_t>(length));
  for (char c : program) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '.' || c == '_' || c == '-' || c == '+';
    if (!plain) return "'" + program + "'";
  }
  return program;
}

// The line that loads the shell function, for the shell the person uses.
std::string LoadingLine() {
  const char* shell = getenv("SHELL");
  std::string name = shell != nullptr ? shell : "";
  name = name.substr(name.rfind('/') + 1);
  const std::string program = ProgramAsCalled();
  if (name == "fish") return program + " --init fish | source";
  if (name == "zsh") return "eval \"$(" + program + " --init zsh)\"";
  return "eval \"$(" + program + " --init bash)\"";
}

// Why the run ended short, as the core noted it first; the exit status and
// the line on standard error come from it.
struct Noted {
  bool any = false;
  Outcome outcome = Outcome::kNotFound;
  std::string subject;
  bool stayed = false;  // a cancel the person chose at an offer (Esc, q)
  std::string line;     // said instead of what the outcome says (EndStaying)
};
Noted noted;

// A cancel with a subject is one no person asked for (see EndWithoutAnswer).
int ExitStatus() {
  if (!noted.any) return 0;
  if (noted.stayed) return 1;
  return noted.outcome == Outcome::kCancelled && noted.subject.empty() ? 128 + SIGINT : 1;
}

// The host path of the nearest spelling the walk kept, "" none.
std::string nearSpelling;

void TellOutcome() {
  if (!noted.any) return;
  if (!noted.line.empty()) {
    TellPerson(noted.line);
    return;
  }
  switch (noted.outcome) {
    case Outcome::kNotFound:
    case Outcome::kNotAllSearched: {  // never here: the host's queue drops nothing
      // The component as the person typed it: an argument, or a part of
      // one between its separators ("zzz" of usr/zzz), not as the tail
      // upper-cased it.
      std::string typed = noted.subject;
      for (const std::string& argument : start.arguments) {
        size_t from = 0;
        for (size_t at = 0; at <= argument.size(); ++at) {
          if (at < argument.size() && argument[at] != '/' && argument[at] != '\\') continue;
          const std::string part = argument.substr(from, at - from);
          if (host_texts::CommandTail({part}) == noted.subject) typed = part;
          from = at + 1;
        }
      }
      TellPerson("no directory found for " + typed);
      if (!nearSpelling.empty()) TellPerson("nearest by spelling: " + nearSpelling);
      break;
    }
    case Outcome::kNoUsableDrive:
      TellPerson("no drive " + noted.subject);
      break;
    case Outcome::kAborted:
      TellPerson("search stopped");
      break;
    case Outcome::kCancelled:
      // Ctrl-C, Esc at an offer: the person pressed it and knows.
      if (!noted.subject.empty() && !noted.stayed) TellPerson("no answer to the offer: " + noted.subject);
      break;
  }
}

// False when the hand-off file could not be written.
bool HandOver() {
  // A listing changes nothing.
  if (!start.started || match_list::Active()) return true;
  start.started = false;  // once, whichever end comes first
  const int drive = machine::CurrentDrive();
  std::string hostPath;
  if (!host_storage::HostPath(drive, machine::CurrentComponents(drive), hostPath)) hostPath.clear();
  // The shell will look the path up again: it must still name what q
  // found, through no link that someone put on it since. If not, the shell
  // stays, and the run ends as a miss with a line that says why.
  if (!hostPath.empty() && hostPath != start.hostPath && typedDestination.empty() &&
      !host_storage::StillThere(drive, machine::CurrentComponents(drive))) {
    if (!noted.any) {
      noted.any = true;
      noted.outcome = Outcome::kNotFound;
      noted.line = host_storage::AsSpelled(hostPath) + " changed while q looked; staying here";
    }
    hostPath.clear();
  }
  hostPath = host_storage::AsSpelled(hostPath);
  // A cancelled offer leaves the shell where it was.
  if (noted.any && noted.outcome == Outcome::kCancelled) hostPath.clear();
  if (!typedDestination.empty()) hostPath = typedDestination;
  if (start.anchored && noted.any && noted.outcome != Outcome::kCancelled) hostPath = start.logical;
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
  if (start.handOffFd < 0) {
    // No shell function to give the keys back to: the terminal takes them
    // back itself where the system still allows it.
    console::GiveBackToTerminal(typedAhead);
    if (isatty(2) && !hostPath.empty() && hostPath != start.hostPath && hostPath != start.logical) {
      TellPerson("would have gone to " + hostPath +
                 "; to make the change last, load the shell function: " + LoadingLine());
    }
    return true;
  }
  const std::string record =
      host_texts::HandOffRecord(hostPath, host_texts::DriveDirsText(dirs), typedAhead);
  std::string error;
  const bool written = hand_off_file::Write(start.handOffFd, record, error);
  start.handOffFd = -1;
  if (!written) TellPerson(error);
  return written;
}

}  // namespace

// The walk holds every directory it has yet to walk, so a tree large enough
// can use up the memory the process may have. That ends the run as a miss
// does, with a line that says why, rather than with a signal or a walk that
// silently skipped what it could not hold. The threads that read ahead may
// meet it too: they stop reading ahead and the walk goes on without them.
// The line is written with write() alone and the process ends at once.
void host_ends::EndOutOfMemory() {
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

bool HidesDottedNames() { return true; }

uint8_t ArgumentSeparator() { return host_texts::kArgumentSeparator; }

SearchPlan ChosenSearchPlan() { return start.searchPlan; }
// The host gives the queue what the system gives the process.
bool QueueRingStorage::Grow(uint32_t atLeast) {
  void* grown = realloc(bytes, atLeast);
  if (grown == nullptr) host_ends::EndOutOfMemory();
  bytes = static_cast<uint8_t*>(grown);
  capacity = atLeast;
  return true;
}

void CommandTail(Text& tail) {
  const std::string text = host_texts::CommandTail(start.arguments);
  AssignBytes(tail, reinterpret_cast<const uint8_t*>(text.data()),
              static_cast<uint32_t>(text.size()));
}

void NoteOutcome(Outcome outcome, const Text& subject) {
  if (!noted.any) {
    noted.any = true;
    noted.outcome = outcome;
    noted.subject.assign(reinterpret_cast<const char*>(subject.bytes), subject.length);
  }
}

// Named by its host path at once, while the walk's listings still tell it.
void NearSpelling(const uint8_t* path, uint16_t length) {
  nearSpelling.clear();
  if (length < 3 || path[1] != ':') return;
  const std::string_view text(reinterpret_cast<const char*>(path), length);
  storage::Components dir;
  for (size_t at = 3; at < text.size();) {
    size_t end = text.find('\\', at);
    if (end == std::string_view::npos) end = text.size();
    dir.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (!host_storage::HostPath(path[0] - 'A' + 1, dir, nearSpelling)) nearSpelling.clear();
}

// Offers name the directory as the shell will: its host path, whole.
bool WriteOfferPrompt(const Text& path) {
  console::OfferWritten();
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
  hostPath = host_storage::AsSpelled(hostPath);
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

namespace {

// The help of a Linux command: usage, the patterns, the options, the drives
// and the statuses, each line under 80 columns.
std::string LinuxHelp() {
  std::string drives;
  for (int drive = 1; drive <= 26; ++drive) {
    const std::string root = host_storage::DriveRoot(drive);
    if (!root.empty()) {
      drives += std::string(drives.empty() ? "" : "  ") + DriveRootText(drive).substr(0, 1) + "=" +
                host_texts::ForPerson(root);
    }
  }
  return "Usage: q [NAME...] [/A]    go to the nearest directory that the names name\n"
         "       q DIR              a directory as cd reads it: /usr/share, ../x\n"
         "       q -                back where the shell was before, as cd -\n"
         "       q --list NAME...   write the matches, nearest first, and stay\n"
         "With no NAME, q goes one level up. q is a shell function that runs q-chdir.\n"
         "\n"
         "Names (in any case; quote what the shell would expand: q '*doc'):\n"
         "  doc          a directory whose name begins with doc\n"
         "  '*doc'       one whose name contains doc\n"
         "  'web*end'    * any run of characters, ? one, [abc] [a-z] [!x] one of them\n"
         "  usr share    usr, then share inside it\n"
         "  d:doc        doc on drive D; d: alone is drive D\n"
         "  doc /A       offer each match: c next, Enter or y go there, Esc or q stay\n"
         "\n"
         "Options:\n"
         "  -h, --help          show this help\n"
         "  --version           show the version\n"
         "  --list              write each match that /A would offer, one path a line\n"
         "  -0, --null          with --list: end each path with NUL, not a line end\n"
         "  --max N             with --list: stop after N paths\n"
         "  --time-limit MS     with --list: stop the walk after MS milliseconds\n"
         "  --init SHELL        print the function q for bash, zsh or fish; load it by\n"
         "                        eval \"$(q-chdir --init bash)\"  (or zsh) in ~/.bashrc,\n"
         "                        q-chdir --init fish | source    in config.fish\n"
         "  --                  end the options: q -- -x looks for -x\n"
         "\n"
         "Drives: " + drives + "\n"
         "  as Q_DRIVES=\"C=/srv/c;D=/mnt\" sets them; unset, C is $HOME and D is /\n"
         "The search goes nearest first by steps through the tree from here (up,\n"
         "then down; the drives are parts of one tree); Q_ORDER=dos searches as\n"
         "DOS does. Q_PROGRESS=0 hides the count that a long walk shows.\n"
         "\n"
         "Exit status: 0 went there (--list: wrote a path), 1 found nowhere, stopped\n"
         "or stayed, 2 usage or start-up error, 130 Ctrl-C. More: man q-chdir\n";
}

// Where /A offers nothing and enters one directory instead (several
// components, which it cannot offer), that directory is the list.
[[noreturn]] void EndListing() {
  // Tab's completion of a word that nothing begins with: the nearest
  // spelling the walk met, as a miss names it.
  if (match_list::Written() == 0 && match_list::WantsSpelling() && !nearSpelling.empty()) {
    match_list::Write(nearSpelling);
  }
  if (match_list::Written() == 0 && !noted.any) {
    const int drive = machine::CurrentDrive();
    std::string hostPath;
    if (host_storage::HostPath(drive, machine::CurrentComponents(drive), hostPath) &&
        hostPath != start.hostPath) {
      match_list::Write(host_storage::AsSpelled(hostPath));
    }
  }
  match_list::End();
}

}  // namespace

void EndProgram() {
  live_count::Erase();
  if (match_list::Active()) EndListing();
  // A break that came after the walk's last look for one (while it read its
  // last directory) ends the program as a break: the run did not end by
  // itself, so its outcome is not said.
  console::ActOnBreak();
  const bool handedOver = HandOver();
  console::RestoreTerminal();
  TellOutcome();
  // One that came while the end was being written (a terminal whose output
  // is held waits) still ends the program as a break, so that whoever sent
  // it sees it obeyed.
  console::ActOnBreak();
  _exit(handedOver ? ExitStatus() : 2);
}

void host_ends::EndStaying(const std::string& line) {
  noted.any = true;
  noted.outcome = Outcome::kNotFound;
  noted.line = line;
  EndProgram();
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
void host_ends::ShowLinuxHelp() {
  WriteAll(1, LinuxHelp());
  _exit(0);
}

void EndStaying() {
  noted.any = true;
  noted.outcome = Outcome::kCancelled;
  noted.stayed = true;
  EndProgram();
}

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
void host_ends::EnterTyped(const std::string& logical) {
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
