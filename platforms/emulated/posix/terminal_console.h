// The host's console: standard output for the program's bytes, the
// controlling terminal as the keyboard, and the signals that touch either.
//
// Implements the seam's DosWriteText, PeekKey, ReadKey, BothHandlesAreConsole
// and CodeSegment. The terminal is raw (no line editing, no echo) from
// StartConsole to the end, and is put back at every end: RestoreTerminal is
// called by each way out, and the signal handlers put it back themselves.
//
// Breaks: Ctrl-C, SIGTERM and SIGHUP are noted when they arrive and acted on
// at the next console call (as DOS acts on a break at its next character
// I/O), by EndByBreak; while ReadKey waits for a key, Ctrl-C is the key 3.
#pragma once

#include <string>

namespace console {

// Installs the handlers and, with `keyboard`, opens the controlling
// terminal and makes it raw. Without a terminal (or in the background, or
// without `keyboard`) there is no keyboard: PeekKey sees no key. A listing
// (match_list) asks for none: the terminal is left to whoever reads the list.
void StartConsole(bool keyboard);

// Ends the program by EndByBreak when a break has come and not been acted
// on yet; else does nothing.
void ActOnBreak();

// Puts the terminal back as it was at start. Safe to call more than once,
// and from a signal handler.
void RestoreTerminal();

// The bytes read from the terminal and not yet taken as a key: what the
// person typed ahead for the shell. Bytes still unread stay in the
// terminal's own queue, where the shell reads them anyway.
std::string TypedAhead();

// The next ReadKey answers an offer. On the host an offer takes a Linux
// user's answers: c (or n) goes on, Enter or y enters, Esc, q or Ctrl-D
// stays (EndStaying); any other key is no answer and is passed over. With
// the DOS program's ways (host_ends::start.dosManners), C goes on and any
// other key enters, as on DOS.
void OfferWritten();

// Hands `bytes` back to the terminal's input queue where the system allows
// it (TIOCSTI, which newer kernels refuse by default); the number of bytes
// it took, from the first.
size_t GiveBackToTerminal(const std::string& bytes);

}  // namespace console

// Ends the program at an offer that can get no answer (standard input
// ended, closed or failing, the terminal gone) as a cancel, saying `why` in
// one line. Defined by the host's ends (host_ends.h).
[[noreturn]] void EndWithoutAnswer(const std::string& why);

// Ends the program at an offer that the person answered by staying where
// the run began: status 1, nothing said. Defined by the host's ends.
[[noreturn]] void EndStaying();

// Ends the program after a break (signal number `signal`): hands over the
// directory changes made so far and ends. Defined by the host's ends
// (host_ends.h).
[[noreturn]] void EndByBreak(int signal);
