// What the DOS platform's own files share: the console check made at
// start-up and the critical error that DOS raised outside a directory or
// find call.
#pragma once

#include <stdint.h>

extern "C" {
// Set by LateCriticalTrap (entry.S) and cleared when the program reports it.
extern volatile uint8_t lateCriticalPending;
}

namespace dos {

// Whether standard input (handle 0) is the console; false when redirected.
bool StandardInputIsConsole();

// Ends the program with the fatal report when DOS raised a critical error
// during the request just made; called after every console request.
void ReportLateCritical();

inline void CheckLateCritical() {
  if (lateCriticalPending != 0) ReportLateCritical();
}

}  // namespace dos
