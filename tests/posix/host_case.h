// An end-to-end case (tests/cases/FORMAT.md) as the host program q meets it:
// each drive a host directory of a temporary tree, names made in lower case
// (the host presents them upper-cased), the start directory as the working
// directory and the other drives' through Q_DRIVE_DIRS, q searching as DOS
// does (Q_ORDER=dos). Shared by the case files' host runner and the
// cross-check of random cases.
#pragma once

#include <string>
#include <vector>

#include "case_file.h"
#include "q_process.h"
#include "temp_tree.h"

namespace host_case {

// "C:\DOS\BIN" -> "c/dos/bin", "C:\" -> "c": where a DOS path lies in the tree.
std::string HostRelative(const std::string& dosPath);

// The tail's words, as a shell passes them: split at blanks.
std::vector<std::string> Words(const std::string& tail);

// Lines the DOS way (without their CR LF) as the host writes them: each
// ended by LF, an offer ("C:\DOC> ") naming its host directory.
std::string HostOutput(const std::vector<std::string>& lines, const temp_tree::TempTree& tree);

// The case's drives as host directories under `tree`, its tree made in
// them, and q to be launched with `arguments` from the start directory, the
// other drives' directories in Q_DRIVE_DIRS and the hand-off file `handOff`
// (a path inside `tree`, made here as the shell function makes it).
q_process::Launch LaunchIn(const cases::Case& c, temp_tree::TempTree& tree,
                           std::vector<std::string> arguments, const std::string& handOff);

}  // namespace host_case
