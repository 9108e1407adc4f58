// Where q starts on the host: the process's working directory, also when
// that directory has been removed since the shell entered it.
#pragma once

#include <string>

namespace working_directory {

// The real host path to start from, in `start`. When the working directory
// is gone, the start is the directory that now stands at its path (named by
// $PWD) or else its nearest ancestor that still exists, the process moves
// there, `gone` is the path it had as $PWD names it (when the start is that
// ancestor; empty otherwise), and `note` says so for the person. False, with a reason in
// `note`, when there is nowhere to start.
bool FindStart(std::string& start, std::string& gone, std::string& note);

}  // namespace working_directory
