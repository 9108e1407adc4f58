// Turns a parsed case file into the DOSBox suite's own Case.
#include "dosbox_case.h"

#include "case_file.h"

namespace dosbox_suite {

bool LoadCaseFile(const std::string& run, Case& out, std::string& error) {
  cases::Case parsed;
  if (!cases::Load(run, parsed, error)) return false;
  out = Case{};
  out.name = parsed.name;
  out.drives = parsed.drives;
  for (const cases::TreeEntry& entry : parsed.tree) {
    // The parser has checked the form "X:\..." already.
    TreeEntry made{entry.directory, entry.path[0], entry.path.substr(3)};
    made.readOnly = (entry.attribute & 1) != 0;
    made.archive = (entry.attribute & 32) != 0;
    out.entries.push_back(made);
  }
  out.startDirs = parsed.StartDirs();
  out.startDrive = parsed.StartDrive();
  out.tail = parsed.tail;
  out.hasStdin = parsed.stdinBytes.has_value();
  out.stdinBytes = parsed.stdinBytes.value_or("");
  out.keyboard = parsed.keyboard;
  out.expectedOut = parsed.ExpectedOutput();
  out.end = parsed.end;
  out.errorLevel = parsed.errorLevel;
  out.keysLeftText = parsed.keysLeft;
  out.expectedDirs = parsed.ExpectedDirs();
  return true;
}

}  // namespace dosbox_suite
