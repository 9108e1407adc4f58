// The scripted console of the tests: a keyboard buffer filled in advance,
// standard input redirected from bytes, captured output, the command tail,
// the DOS version, and the program's run and end.
//
// It implements the console half of the seam (DosWriteText, PeekKey,
// ReadKey, CommandTail, EndProgram, BothHandlesAreConsole, CodeSegment) and
// sits below the core: it never calls the core. The run itself, which calls
// the core, is the simulated program's (simulated_program.h); EndProgram
// returns to it by longjmp; the core keeps no objects with destructors on its
// frames, so nothing is skipped.
#pragma once

#include <stdint.h>

#include <csetjmp>
#include <string>
#include <string_view>
#include <vector>

#include "core/seam/low_level.h"

namespace scripted_console {

// A keystroke as the BIOS stores it: character code and scan code.
struct Key {
  uint8_t character;
  uint8_t scan;
};

constexpr Key kEsc{27, 1};
constexpr Key kF1{0, 59};
constexpr Key kCursorUp{0, 72};
constexpr Key kAltC{0, 46};
constexpr Key kCtrlC{3, 46};
constexpr Key kCtrlBreak{0, 0};

// Everything back to a fresh start: no keys, both handles the console, no
// tail, DOS 6.22, no output, no program run.
void Reset();

void PushKey(Key key);
// One key per byte, with that character code (and scan code 0).
void PushKeys(std::string_view characters);
size_t KeysWaiting();
// The character codes of the keys waiting, first to last.
std::string WaitingCharacters();

// Standard input is a file holding `bytes`; ReadKey reads from it.
void RedirectStdin(std::string_view bytes);
size_t StdinLeft();
// Standard output is a file; the output is captured all the same.
void RedirectStdout();

// The bytes at offset 81h of the program segment prefix, as DOS leaves them
// (normally ended by CR). Unlike a real PSP they may be longer than 127
// bytes, so a test can reach the core's own limits.
void SetRawTail(std::string_view bytes);

void SetDosVersion(uint8_t major, uint8_t minor);

// The plan the core is told it searches by (ChosenSearchPlan): drive by
// drive, as on DOS, until a test chooses the host's nearest-first plan.
void ChooseSearchPlan(SearchPlan plan);

// What the core noted about why the run ended short, in the order noted
// (NoteOutcome); nothing of it is visible to the program.
struct Noted {
  Outcome outcome;
  std::string subject;
};
const std::vector<Noted>& NotedOutcomes();

// The nearest spelling the last walk kept ("C:\A\B"), "" none.
const std::string& NearSpelling();

// The directories the walk said it was about to list (WalkListing), in
// order since the last run began, each as an absolute DOS path ("C:\",
// "C:\UTIL\SUB").
const std::vector<std::string>& WalkListings();

// What the program wrote, byte for byte.
const std::string& Output();
void ClearOutput();

enum class Ending {
  kNotRun,
  kEndProgram,     // through EndProgram (every end of the program logic)
  kTerminated,     // at once, as interrupt 20h ends a DOS below 2.0
  kWaitingForKey,  // ReadKey waited with an empty keyboard: DOS would hang here
};

struct ProgramEnd {
  Ending ending;
  int exitCode;
};

// The DOS version the program is told it runs under (SetDosVersion).
void DosVersion(uint8_t& major, uint8_t& minor);

// For the simulated program, which runs the program: a run begins (nothing
// noted, no listings, not yet ended), and every end of the program jumps
// back to `end`, which the caller has set with setjmp; FinishRun, once the
// run is back, says how it ended. An end outside a run aborts the test.
void BeginRun(std::jmp_buf& end);
// Ends the run at once, writing nothing, as interrupt 20h ends a program
// below DOS 2.0.
[[noreturn]] void EndAtOnce();
ProgramEnd FinishRun();

}  // namespace scripted_console
