// The start-up of Q.COM: the DOS version check, the taking over that the
// ends put back, the command, and the fatal reports of a critical error
// outside the directory calls and of a processor fault. It stands above the
// core, whose command it runs, and hands the reports down to the ends.
//
// Contract: QStart runs once, from entry.S, on the program's own stack with
// its zeroed storage.
#include "core/services/console_services.h"
#include "core/seam/low_level.h"
#include "platforms/dos/ends.h"
#include "platforms/dos/interrupts.h"
#include "core/driver/command_driver.h"

extern "C" [[noreturn]] void QStart();

namespace {

bool reporting;  // a fatal report is being written: further errors are not reported again

[[noreturn]] void Report(const char* message, uint16_t offset) {
  reporting = true;
  FatalErrorReport(message, offset);
}

void ReportLateCritical() {
  lateCriticalPending = 0;
  if (reporting) return;
  const uint8_t code = static_cast<uint8_t>(lateCriticalCode & 0xFF);
  const bool diskError = (lateCriticalKind & 0x80) == 0;
  Report(CriticalErrorMessage(code, diskError, lateCriticalDevice), lateCriticalAddress);
}

[[noreturn]] void ProcessorFault(uint16_t vector, uint16_t offset) {
  if (reporting) {
    // A fault while the report itself runs: end without a second report.
    PutBackTakenOver();
    dos::EndProcess(0);
  }
  Report(vector == 0 ? "Division by zero" : "Invalid instruction", offset);
}

}  // namespace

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
  dos::TakeOver(ReportLateCritical, ProcessorFault);
  RunCommand();
}
