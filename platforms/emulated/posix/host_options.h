// The host's own options, read from the arguments before the DOS tail is
// made of what is left.
//
// Contract: a pure function of the arguments. Options come before `--`;
// an argument after it, or a lone "-", is never an option. The DOS switches
// (/A, /H, /?) are not options here: they pass to the tail as they are.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace host_options {

enum class Action {
  kRun,      // search for the operands, as the DOS program would
  kBack,     // the sole operand is "-": back where the shell was before
  kHelp,     // -h, --help
  kVersion,  // --version
  kInit,     // --init SHELL: print the shell function
  kList,     // --list: write the matches that /A would offer, one a line
  kUsage,    // a usage error: `error` says what, in one line
};

// How --list writes and when it stops.
struct Listing {
  bool nulls = false;     // -0, --null: a NUL after each path, not a line end
  uint64_t most = 0;      // --max N: stop after N paths; 0 for no limit
  int64_t withinMs = -1;  // --time-limit MS: stop walking after MS milliseconds; -1 none
  bool spelling = false;  // --spelling: with no match, the nearest spelling (for Tab)
};

struct Request {
  Action action = Action::kRun;
  std::vector<std::string> operands;  // what the tail is made of
  std::string shell;                  // for kInit
  Listing listing;                    // for kList
  std::string error;                  // for kUsage
};

// The first option decides: `q --help -x` shows the help, `q -x --help` is
// a usage error. The options of --list (-0, --null, --max N, --time-limit
// MS) may stand anywhere before `--`, are always read and checked, and go
// with --list alone; --list wants a pattern.
Request Read(const std::vector<std::string>& arguments);

}  // namespace host_options
