// The host's ends and its answers to the seam's platform questions: the
// command tail, the search plan, the queue's memory, the offer's prompt, the
// outcome noted, and every end of the program with its exit status and
// hand-off (EndProgram, EndWithoutAnswer, EndByBreak, a typed path entered).
//
// A process cannot move its parent shell, so the result is handed over:
// with Q_CWD_FILE naming a file, every end writes there the host path of the
// final current directory, a NUL, every drive's directory in DOS form (the
// value for Q_DRIVE_DIRS), a NUL, the keys typed at the terminal that q read
// and did not use, and a NUL; the shell function then changes directory and
// gives the keys back. An empty first field means the shell stays (a
// cancelled offer) or the final directory could not be named on the host. A
// start-up that fails writes nothing at all, so the shell function changes
// nothing. The file is opened at start-up (see hand_off_file.h): one that
// cannot be used ends the program there, before anything is walked.
//
// Contract: this sits below the core, with the console, and never calls the
// core or the seam's portable half; the start-up (host_process.cc), above
// the core, fills `start` before the program runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/seam/low_level.h"

namespace host_ends {

// What the start-up settles, which the ends and the answers read.
struct Start {
  std::vector<std::string> arguments;  // the operands, what the DOS tail is made of
  std::string hostPath;                // where the process stood, as the system names it
  std::string logical;                 // the shell's own name for where it stands
  bool started = false;    // the machine holds the start position: there is something to hand over
  int handOffFd = -1;      // Q_CWD_FILE, open since start-up
  SearchPlan searchPlan = SearchPlan::kNearestFirst;
  // Q_ORDER=dos: the DOS program's ways where the host has its own (the
  // answers to an offer, the help screen, the lines of the /A banner and of
  // a stopped walk), so that the shared cases hold every build to one.
  bool dosManners = false;
  // The search was anchored in a typed path's part that exists: a run that
  // ends short of its goal leaves the shell where it stood, not there.
  bool anchored = false;
};
extern Start start;

// Writes all of `bytes` to `fd`, the live count taken off first.
void WriteAll(int fd, std::string_view bytes);
// One line on standard error, "q: " and `line` as a person may read it.
void TellPerson(const std::string& line);
// "C:\" for drive 3.
std::string DriveRootText(int drive);

// Enters a typed path that names a host directory, links and all, and ends
// there (the hand-off names it as typed).
[[noreturn]] void EnterTyped(const std::string& logical);

// Ends where the run began, as a name found nowhere ends it (the hand-off
// names the start, status 1), saying `line` instead.
[[noreturn]] void EndStaying(const std::string& line);

// Writes the host's help screen (once the drives are configured) and ends
// with status 0.
[[noreturn]] void ShowLinuxHelp();

// The walk ran out of memory: one line on standard error, the terminal put
// back, status 1.
[[noreturn]] void EndOutOfMemory();

}  // namespace host_ends
