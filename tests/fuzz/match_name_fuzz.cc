// MatchName against what the machine's find delivers: a name that MatchName
// accepts for a pattern is found by the program when it is the only
// subdirectory where the search starts (so the find's mask let it through),
// and a name it refuses is never entered.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "fuzz_check.h"
#include "core/search/directory_scan.h"
#include "core/record/search_state.h"
#include "sim_fixture.h"

namespace {

constexpr char kPatternBytes[] = "ABC1.?";
constexpr char kNameBytes[] = "ABC1.~-_";

// An entry name of the shape DOS stores: 1 to 8 characters, then at most
// one dot and 1 to 3 more.
bool IsShortName(const std::string& name) {
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return !name.empty() && name.size() <= 8;
  return dot >= 1 && dot <= 8 && name.size() - dot - 1 >= 1 && name.size() - dot - 1 <= 3 &&
         name.find('.', dot + 1) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool anywhere = (data[0] & 1) != 0;
  std::string pattern, name;
  size_t i = 1;
  for (; i < size && data[i] != '|' && pattern.size() < 16; ++i) {
    pattern.push_back(kPatternBytes[data[i] % (sizeof kPatternBytes - 1)]);
  }
  for (++i; i < size && name.size() < 12; ++i) {
    name.push_back(kNameBytes[data[i] % (sizeof kNameBytes - 1)]);
  }
  // A pattern of wildcards and dots alone has readings that come before the
  // search (the help word "?", a path tried from the root), so it is left out.
  if (pattern.find_first_not_of("?.") == std::string::npos || pattern[0] == '.' ||
      !IsShortName(name)) {
    return 0;
  }

  // A dot typed at the end of a name with none before it is read as DOS
  // reads it, without the dot, before the name is matched.
  std::string matched = pattern;
  if (matched.find('.') == matched.size() - 1) matched.pop_back();

  sim::ResetAll();
  Assign(state.pattern, matched.c_str());
  state.anywhere = anywhere;
  Assign(state.entryName, name.c_str());
  const bool accepted = MatchName();

  const std::string here = "C:\\_";
  sim::Sim sim{{here, here + "\\" + name}};
  sim.Cwd(here);
  const sim::RunResult run = sim.Run((anywhere ? "*" : "") + pattern);
  if (accepted != (run.where == here + "\\" + name)) {
    fprintf(stderr, "pattern %s%s, name %s: MatchName %s, the run ended in %s, wrote \"%s\"\n",
            anywhere ? "*" : "", pattern.c_str(), name.c_str(), accepted ? "accepts" : "refuses",
            run.where.c_str(), sim::Printable(run.output).c_str());
  }
  if (accepted) {
    FUZZ_CHECK(run.where == here + "\\" + name);
  } else {
    FUZZ_CHECK(run.where != here + "\\" + name);
  }
  return 0;
}
