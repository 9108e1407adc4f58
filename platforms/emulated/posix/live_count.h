// The live count: during a long walk, one line on standard error that says
// where the walk is and how many directories it has listed, so that a person
// can tell a slow walk from a hang.
//
// Contract: the line is shown only on a terminal (never in a file or a
// pipe), only to the terminal's foreground job, and only once nothing else
// has been written for half a second; it is rewritten at most four times a
// second. Whatever else writes, to either stream, calls BeforeOutput first,
// so the line is gone before anything else appears; every end and every
// signal that stops or ends the program calls Erase. Q_PROGRESS=0 turns the
// line off. The walk tells of each directory through the seam's WalkListing.
#pragma once

namespace live_count {

// From now on the walk may show the line, when `wanted` and standard error
// is a terminal that can rewrite a line in place.
void Start(bool wanted);

// Takes the line off the terminal if it is shown. Async-signal-safe.
void Erase();

// Something else is about to be written: the line goes, and the half second
// of quiet before it comes back begins again.
void BeforeOutput();

}  // namespace live_count
