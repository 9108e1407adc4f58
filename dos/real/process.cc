// The start-up and the ends of Q.COM: the DOS version check, the queue's
// memory, the vectors and the break checking taken over and put back, and the
// fatal reports of a critical error outside the directory calls and of a
// processor fault.
//
// Contract: QStart runs once, from entry.S, on the program's own stack with
// its zeroed storage; everything it takes over is put back at every end
// (EndProgram, the fatal report, and a break).
#include "dos/real/process.h"

#include "dos/console_services.h"
#include "dos/low_level.h"
#include "dos/real/interrupts.h"
#include "dos/real/platform_limits.h"
#include "driver/command_driver.h"

extern "C" {
// Written by LateCriticalTrap (entry.S) from inside DOS.
volatile uint8_t lateCriticalPending;
volatile uint8_t lateCriticalKind;      // AH: bit 7 clear for a disk error
volatile uint16_t lateCriticalCode;     // DI: the code in its low byte
volatile uint16_t lateCriticalDevice;   // the attribute word of the device header
volatile uint16_t lateCriticalAddress;  // where the program's request returns to

struct FarVector {
  uint16_t offset;
  uint16_t segment;
};
FarVector previousBreakHandler;  // BreakTrap passes a break on to it

void LateCriticalTrap();
void DivideErrorTrap();
void InvalidOpcodeTrap();
void BreakTrap();

// From q_com.ld: the queue's first paragraph (as an offset in the segment)
// and the word of the program segment prefix that ends the program's memory.
extern char __queue_start[];
extern const uint16_t pspMemoryTop;

[[noreturn]] void QStart();
[[noreturn]] void ProcessorFault(uint16_t vector, uint16_t offset);
void PutBackTakenOver();
}

uint16_t QueueRingStorage::segment;
uint32_t QueueRingStorage::bytes;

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
bool reporting;  // a fatal report is being written: further errors are not reported again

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

[[noreturn]] void Report(const char* message, uint16_t offset) {
  reporting = true;
  FatalErrorReport(message, offset);
}

}  // namespace

bool dos::StandardInputIsConsole() { return inputIsConsole; }

bool BothHandlesAreConsole() { return inputIsConsole && outputIsConsole; }

void dos::ReportLateCritical() {
  lateCriticalPending = 0;
  if (reporting) return;
  const uint8_t code = static_cast<uint8_t>(lateCriticalCode & 0xFF);
  const bool diskError = (lateCriticalKind & 0x80) == 0;
  Report(CriticalErrorMessage(code, diskError, lateCriticalDevice), lateCriticalAddress);
}

void ProcessorFault(uint16_t vector, uint16_t offset) {
  if (reporting) {
    // A fault while the report itself runs: end without a second report.
    PutBackTakenOver();
    dos::EndProcess(0);
  }
  Report(vector == 0 ? "Division by zero" : "Invalid instruction", offset);
}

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

void EndProgram() {
  PutBackTakenOver();
  dos::EndProcess(0);
}

void QStart() {
  const uint16_t version = dos::GetVersion();
  switch (
      VersionVerdict(static_cast<uint8_t>(version & 0xFF), static_cast<uint8_t>(version >> 8))) {
    case 1:
      dos::EndProcessDos1();
    case 2:
      RefuseOldDos();
    default:
      break;
  }
  FindQueueMemory();
  TakeOverVectors();
  inputIsConsole = IsConsole(0);
  outputIsConsole = IsConsole(1);
  // With extended checking off, DOS looks for a break only at character
  // input and output, never in the middle of a directory or find request.
  breakAtStart = dos::GetBreakChecking();
  breakSaved = true;
  dos::SetBreakChecking(0);
  RunCommand();
}
