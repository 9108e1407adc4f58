// One end-to-end case as the DOSBox suite runs it: the machine to build, the
// command to give, and what Q must leave behind (see tests/cases/FORMAT.md).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace dosbox_suite {

struct TreeEntry {
  bool directory;
  char drive;        // 'C'
  std::string path;  // "DOS\\BIN", no drive, no leading backslash
  bool hidden = false;
};

struct Case {
  std::string name;
  std::vector<char> drives;
  std::vector<TreeEntry> entries;      // in the order they are created
  std::map<char, std::string> cwd;     // per drive, without "X:\\"
  char currentDrive = 'C';
  std::string tail;
  bool hasStdin = false;
  std::string stdinBytes;
  std::string keyboard;
  std::string expectedOut;             // every `out` line with its CR LF
  // When set, the output must be the fatal error report with this message
  // (its address is the program's own and is only checked for its form).
  std::string fatalMessage;
  // DOSBox's VER SET while Q runs ("2 1"); empty for the version it reports.
  std::string dosVersion;
  char endDrive = 0;
  std::string endPath;
  std::map<char, std::string> dirAfter;
};

// Reads a case file; on a malformed line sets `error` and returns false.
bool ReadCase(const std::string& file, Case& out, std::string& error);

}  // namespace dosbox_suite
