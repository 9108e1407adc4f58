// The case-file reader: any text is read or refused with a reason that
// names where, a text between "|" gives back the bytes it encodes, and what
// is read names only the drives it declares.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "case_file.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  cases::Case parsed;
  std::string error;
  if (cases::Parse(text, parsed, error)) {
    for (const cases::TreeEntry& entry : parsed.tree) {
      FUZZ_CHECK(!entry.path.empty() && parsed.drives.find(entry.path[0]) != std::string::npos);
    }
    FUZZ_CHECK(parsed.drives.find(parsed.StartDrive()) != std::string::npos ||
               parsed.StartDrive() == 'C');
    parsed.ExpectedDirs();
  } else {
    FUZZ_CHECK(!error.empty());
  }

  // Every byte written as \xHH comes back as that byte.
  static const char kDigits[] = "0123456789abcdef";
  std::string line = "|";
  for (unsigned char c : text) {
    line += "\\x";
    line.push_back(kDigits[c >> 4]);
    line.push_back(kDigits[c & 15]);
  }
  line += "|";
  std::string bytes;
  FUZZ_CHECK(cases::DecodeText(line, bytes, error) && bytes == text);
  return 0;
}
