// The ends of Q.COM and what they put back: the vectors and the break
// checking taken over at start-up, with the queue's memory and the console
// check of the standard handles, which are settled there too.
//
// Contract: everything taken over is put back at every end (EndProgram, the
// fatal report, which ends through EndProgram, and a break).
#include "platforms/dos/ends.h"

#include "core/seam/low_level.h"
#include "platforms/dos/interrupts.h"
#include "platforms/dos/platform_limits.h"

extern "C" {
volatile uint8_t lateCriticalPending;
volatile uint8_t lateCriticalKind;
volatile uint16_t lateCriticalCode;
volatile uint16_t lateCriticalDevice;
volatile uint16_t lateCriticalAddress;

struct FarVector {
  uint16_t offset;
  uint16_t segment;
};
FarVector previousBreakHandler;  // BreakTrap passes a break on to it
// The fault traps end in it.
void (*reportProcessorFault)(uint16_t vector, uint16_t offset);

void LateCriticalTrap();
void DivideErrorTrap();
void InvalidOpcodeTrap();
void BreakTrap();

// From q_com.ld: the queue's first paragraph (as an offset in the segment)
// and the word of the program segment prefix that ends the program's memory.
extern char __queue_start[];
extern const uint16_t pspMemoryTop;
}

uint16_t QueueRingStorage::segment;
uint32_t QueueRingStorage::bytes;

void (*dos::reportLateCritical)();

namespace {

// The queue gets every paragraph from the one after the stack to the end of
// the program's memory; entry.S has checked that this is at least the part
// that q_com.ld reserves.
void FindQueueMemory() {
  const uint16_t first =
      static_cast<uint16_t>(dos::CodeSegment() + (dos::Offset(__queue_start) >> 4));
  QueueRingStorage::segment = first;
  QueueRingStorage::bytes = static_cast<uint32_t>(static_cast<uint16_t>(pspMemoryTop - first)) << 4;
}

// The vectors that Q points at its own handlers while it runs. The
// processor's other fault vectors (5, 8 to 0Fh) are also the print-screen
// key and the hardware interrupts on a PC, and are left alone.
struct TakenVector {
  uint8_t number;
  void (*handler)();
  FarVector previous;
};
TakenVector takenVectors[] = {
    {0x24, LateCriticalTrap, {0, 0}},
    {0x00, DivideErrorTrap, {0, 0}},
    {0x06, InvalidOpcodeTrap, {0, 0}},
    {0x23, BreakTrap, {0, 0}},
};

bool vectorsTaken;
bool breakSaved;
uint8_t breakAtStart;
bool inputIsConsole;
bool outputIsConsole;

// A handle is the console when it is a character device (bit 7) that is the
// console's input or output (bit 0 or 1); files, pipes and other devices are not.
bool IsConsole(uint16_t handle) {
  uint16_t information;
  if (dos::GetDeviceInformation(handle, information)) return false;
  return (information & 0x80) != 0 && (information & 0x03) != 0;
}

void TakeOverVectors() {
  for (TakenVector& taken : takenVectors) {
    dos::GetVector(taken.number, taken.previous.segment, taken.previous.offset);
    if (taken.number == 0x23) previousBreakHandler = taken.previous;
  }
  vectorsTaken = true;
  for (TakenVector& taken : takenVectors) {
    dos::SetVector(taken.number, dos::CodeSegment(),
                   dos::Offset(reinterpret_cast<const void*>(taken.handler)));
  }
}

}  // namespace

void dos::TakeOver(void (*lateCritical)(), void (*processorFault)(uint16_t, uint16_t)) {
  FindQueueMemory();
  reportLateCritical = lateCritical;
  reportProcessorFault = processorFault;
  TakeOverVectors();
  inputIsConsole = IsConsole(0);
  outputIsConsole = IsConsole(1);
  // With extended checking off, DOS looks for a break only at character
  // input and output, never in the middle of a directory or find request.
  breakAtStart = dos::GetBreakChecking();
  breakSaved = true;
  dos::SetBreakChecking(0);
}

bool dos::StandardInputIsConsole() { return inputIsConsole; }

bool BothHandlesAreConsole() { return inputIsConsole && outputIsConsole; }

void PutBackTakenOver() {
  if (breakSaved) {
    dos::SetBreakChecking(breakAtStart);
    breakSaved = false;
  }
  if (vectorsTaken) {
    for (const TakenVector& taken : takenVectors) {
      dos::SetVector(taken.number, taken.previous.segment, taken.previous.offset);
    }
    vectorsTaken = false;
  }
}

namespace {
uint8_t errorLevel;  // the highest of the outcomes noted, 0 for none
}  // namespace

// DOS ends silently; the exit code tells a batch file what happened.
void NoteOutcome(Outcome outcome, const Text&) {
  const uint8_t level = ErrorLevelOf(outcome);
  if (level > errorLevel) errorLevel = level;
}

void EndProgram() {
  PutBackTakenOver();
  dos::EndProcess(errorLevel);
}
