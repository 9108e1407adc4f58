// The portable console services and the program's ends: WriteLine, the fatal
// error report, the start-up checks.
//
// Freestanding.
#pragma once

#include <stdint.h>

#include "core/record/search_state.h"

// Writes `lineText` cut to 77 characters, then CR LF unless `noNewline`.
void WriteLine();
// The same of a literal, which `lineText` then holds.
[[gnu::always_inline]] inline void WriteLine(const char* literal) {
  Assign(state.lineText, literal);
  WriteLine();
}

// The fatal error report: CR LF, the message, " in module Q        at address
// SSSS:OOOO", CR LF; when both standard handles are the console, asks for a
// key; then ends as EndProgram does (exit code 0). The segment comes from
// CodeSegment(); `offset` is the code offset of the failing statement.
[[noreturn]] void FatalErrorReport(const char* message, uint16_t offset);

// The report's message for a critical error that no directory or find call
// was waiting for. `diskError` is bit 7 of AH clear (a disk, not a character
// device); `deviceAttribute` is the device header's attribute word.
const char* CriticalErrorMessage(uint8_t code, bool diskError, uint16_t deviceAttribute);

// Start-up's version rule: 0 run, 1 end at once writing nothing (below 2.0),
// 2 refuse with "Requires DOS 2.10 or later" (below 2.10).
int16_t VersionVerdict(uint8_t major, uint8_t minor);

// Writes CR LF, "Requires DOS 2.10 or later" and CR LF, alone, and ends
// through EndProgram without asking for a key.
[[noreturn]] void RefuseOldDos();
