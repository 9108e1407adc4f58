// The host's own options, read from the arguments before the DOS tail is
// made of what is left.
//
// Contract: a pure function of the arguments. Options come before `--`;
// an argument after it, or a lone "-", is never an option. The DOS switches
// (/A, /H, /?) are not options here: they pass to the tail as they are.
#pragma once

#include <string>
#include <vector>

namespace host_options {

enum class Action {
  kRun,      // search for the operands, as the DOS program would
  kBack,     // the sole operand is "-": back where the shell was before
  kHelp,     // -h, --help
  kVersion,  // --version
  kInit,     // --init SHELL: print the shell function
  kUsage,    // a usage error: `error` says what, in one line
};

struct Request {
  Action action = Action::kRun;
  std::vector<std::string> operands;  // what the tail is made of
  std::string shell;                  // for kInit
  std::string error;                  // for kUsage
};

// The first option decides: `q --help -x` shows the help, `q -x --help` is
// a usage error.
Request Read(const std::vector<std::string>& arguments);

}  // namespace host_options
