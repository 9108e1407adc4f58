// WriteLine, the fatal error report and the start-up's version rule.
#include "core/services/console_services.h"

#include "core/seam/low_level.h"
#include "core/record/search_state.h"

namespace {

constexpr uint16_t kLineWidth = 77;

// The report has a text of its own: it may be reached from inside any
// operation, whatever that operation holds in the record's texts.
Text reportText;

void AppendHex4(Text& text, uint16_t value) {
  const char* digits = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) {
    AppendByte(text, static_cast<uint8_t>(digits[(value >> shift) & 0xF]));
  }
}

void WriteLiteral(const char* literal) {
  Assign(reportText, literal);
  DosWriteText(reportText);
}

}  // namespace

void WriteLine() {
  Assign(state.workText, state.lineText);
  if (state.workText.length > kLineWidth) state.workText.length = kLineWidth;
  if (!state.noNewline) Append(state.workText, "\r\n");
  DosWriteText(state.workText);
}

void FatalErrorReport(const char* message, uint16_t offset) {
  Assign(reportText, "\r\n");
  Append(reportText, message);
  Append(reportText, " in module Q        at address ");
  AppendHex4(reportText, CodeSegment());
  AppendByte(reportText, ':');
  AppendHex4(reportText, offset);
  Append(reportText, "\r\n");
  DosWriteText(reportText);
  if (BothHandlesAreConsole()) {
    WriteLiteral("\r\nHit any key to return to system");
    // Keys typed before the failure must not answer for the user.
    while (PeekKey() != 0) ReadKey(reportText);
    ReadKey(reportText);
    WriteLiteral("\r\n");
  }
  EndProgram();
}

void OutOfStringSpace() {
  FatalErrorReport("Out of string space",
                   static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__builtin_return_address(0))));
}

const char* CriticalErrorMessage(uint8_t code, bool diskError, uint16_t deviceAttribute) {
  const bool diskLike = diskError || (deviceAttribute & 0x80) != 0;
  switch (code) {
    case 0x00:
      return "Permission denied";
    case 0x01:
      return "Device unavailable";
    case 0x02:
      return diskLike ? "Disk not ready" : "Device timeout";
    case 0x07:
      return diskLike ? "Disk-media error" : "Device I/O error";
    case 0x09:
      return "Out of paper";
    case 0x0A:
      return "Device fault";
    default:
      return "Device I/O error";
  }
}

int16_t VersionVerdict(uint8_t major, uint8_t minor) {
  if (major < 2) return 1;
  if (major == 2 && minor < 10) return 2;
  return 0;
}

void RefuseOldDos() {
  WriteLiteral("\r\nRequires DOS 2.10 or later\r\n");
  EndProgram();
}
