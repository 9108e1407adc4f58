// q --list: the matches that `q PATTERN /A` would offer, written as a list,
// one host path after another, for a picker, a script or the shells'
// completion.
//
// The search is the core's own, run in /A mode: each offer becomes a path
// written here, each is answered with C so that the search goes on, and the
// core's other lines (the banner, the line after each answer) are not
// written, so the list holds paths alone, in the order of the offers. A time
// limit stops the walk as an Esc would, between two directories. Nothing is
// handed over to a shell, the terminal is not touched, nothing is changed.
#pragma once

#include <stdint.h>

#include <string_view>

#include "host_options.h"

namespace match_list {

// From now on the run is a listing, as `listing` asks; the time limit counts
// from `startedAt` (CLOCK_MONOTONIC nanoseconds).
void Start(const host_options::Listing& listing, int64_t startedAt);

// True once Start was called.
bool Active();

// Writes one path and its end (a line end, or a NUL with -0); false when the
// list is to end: --max paths are written, or standard output takes no more.
bool Write(std::string_view hostPath);

// The paths written so far.
uint64_t Written();

// True when --spelling asked for the nearest spelling should nothing match.
bool WantsSpelling();

// True once the time limit has passed.
bool TimeIsUp();

// The walk looks at the clock between two directories; one directory that
// is slow to read would hold the list past its time. From the first call
// on, a timer ends the run a little after the limit, with what was written.
// Called as the walk begins (the places nearby and the roots are always
// looked at whole), once the console's handlers are in place, which it
// takes SIGALRM from.
void ArmTimer();

// Ends the process: status 0 when a path was written, 1 when none was, 2
// with one line on standard error when standard output failed otherwise
// than by its reader going away.
[[noreturn]] void End();

}  // namespace match_list
