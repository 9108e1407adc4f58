// Random end-to-end cases for checking the builds against each other: a
// machine of one to three drives holding DOS names of every allowed shape
// (1 to 8 characters and an optional extension of 1 to 3; letters, digits
// and DOS's punctuation; names that share a beginning or differ only in
// their extension), in a random stored order, with read-only and archive
// bits and plain files among the directories; a current directory per
// drive; and a command tail made from those names (a beginning, "*" for
// contains, "?" and "*" inside, components after "\" or a blank, a path
// from the root, "." and "..", a drive prefix, a name found nowhere, /A
// answered from standard input or the keyboard, Esc waiting).
//
// A case comes from its seed alone (SplitMix), so a seed printed by a
// failing run makes the same case again on any machine.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "case_file.h"

namespace random_case {

// A case without its expected results (no out, end or dir-after lines).
cases::Case Generate(uint64_t seed);

// The same machine with the entries of every directory in name order: the
// order in which the host and DOSBox's host mounts list them.
cases::Case Sorted(const cases::Case& c);

// The case as the text of a .case file (tests/cases/FORMAT.md), each of
// `comments` a "#" line at the top.
std::string CaseText(const cases::Case& c, const std::vector<std::string>& comments);

}  // namespace random_case
