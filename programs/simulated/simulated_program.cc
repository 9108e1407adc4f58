// The simulated program's run under setjmp.
#include "simulated_program.h"

#include <csetjmp>

#include "core/services/console_services.h"
#include "core/driver/command_driver.h"

namespace simulated_program {
namespace {

std::jmp_buf programEnd;

}  // namespace

scripted_console::ProgramEnd Run() {
  scripted_console::BeginRun(programEnd);
  if (setjmp(programEnd) == 0) {
    uint8_t major = 0;
    uint8_t minor = 0;
    scripted_console::DosVersion(major, minor);
    switch (VersionVerdict(major, minor)) {
      case 1:
        scripted_console::EndAtOnce();
      case 2:
        RefuseOldDos();
      default:
        // The emulated platform has no vectors or break state to take over,
        // and the console check is the flags the test set.
        RunCommand();
    }
  }
  return scripted_console::FinishRun();
}

}  // namespace simulated_program
