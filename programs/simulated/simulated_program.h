// The simulated machine's program: its start-up as the emulated platform has
// it, the version check (below 2.0 end writing nothing; below 2.10 refuse
// with the report), then RunCommand.
//
// It is the top of the simulated machine's build, the place of Q.COM's
// start-up and q's main: it calls the core, and nothing below it calls it
// back. The scripted console (below the core) records how the program ended
// and jumps back here.
#pragma once

#include "scripted_console.h"

namespace simulated_program {

// Runs the program once over the machine and the console as the test set
// them; returns when the program has ended.
scripted_console::ProgramEnd Run();

}  // namespace simulated_program
