// The DOS platform's ends and what the start-up takes over for them to put
// back: the queue's memory, the vectors and the break checking, with the
// console check of the standard handles and the record of a critical error
// that DOS raised outside a directory or find call.
//
// Contract: this sits below the core, with the console calls, and never
// calls the core, the seam's portable half or the record. What it needs of
// them, the fatal reports, the start-up (process.cc), above the core, hands
// down to TakeOver.
#pragma once

#include <stdint.h>

extern "C" {
// Written by LateCriticalTrap (traps.S) from inside DOS; the pending flag is
// cleared when the program reports the error.
extern volatile uint8_t lateCriticalPending;
extern volatile uint8_t lateCriticalKind;      // AH: bit 7 clear for a disk error
extern volatile uint16_t lateCriticalCode;     // DI: the code in its low byte
extern volatile uint16_t lateCriticalDevice;   // the attribute word of the device header
extern volatile uint16_t lateCriticalAddress;  // where the program's request returns to

// Puts back whatever TakeOver took; called by every end and by BreakTrap.
void PutBackTakenOver();
}

namespace dos {

// Takes over for the run, before the command: finds the queue's memory,
// points the vectors of a critical error, the processor faults and a break
// at the traps (traps.S), notes whether the standard handles are the
// console, and turns DOS's extended break checking off. From then on a late
// critical error ends in `lateCritical` (it may return when a report is
// already under way), and a divide error (vector 0) or an invalid opcode (6)
// at the code offset `offset` ends in `processorFault`, which never returns.
void TakeOver(void (*lateCritical)(), void (*processorFault)(uint16_t vector, uint16_t offset));

// Whether standard input (handle 0) is the console; false when redirected.
bool StandardInputIsConsole();

// TakeOver's `lateCritical`.
extern void (*reportLateCritical)();

// Called after every console request.
inline void CheckLateCritical() {
  if (lateCriticalPending != 0) reportLateCritical();
}

}  // namespace dos
