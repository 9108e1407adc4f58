// One run of Q as the DOSBox suite sets it up: the machine to build, the
// command to give and what Q must leave behind. Most come from the shared
// case files (tests/cases/FORMAT.md); a few that the format cannot say
// (hidden entries, a DOS version, a fatal report) are built in code.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dosbox_suite {

struct TreeEntry {
  bool directory;
  char drive;        // 'C'
  std::string path;  // "DOS\BIN": no drive, no leading backslash
  bool hidden = false;
  bool system = false;
  bool readOnly = false;
  bool archive = false;
};

struct Case {
  std::string name;
  std::string drives;                     // "CD"
  std::vector<TreeEntry> entries;         // in the order they are created
  std::map<char, std::string> startDirs;  // every drive: "C:\UTIL", "D:\"
  char startDrive = 'C';
  std::string tail;
  bool hasStdin = false;
  std::string stdinBytes;
  std::string keyboard;
  std::string expectedOut;  // the bytes, CR LF included
  // When set, the output must be the fatal error report with this message;
  // its address is the program's own and only its form is checked.
  std::string fatalMessage;
  std::string dosVersion;                    // for DOSBox's VER SET ("2 1"); empty: as it is
  std::string end;                           // "C:\DOS": the current drive and directory
  std::map<char, std::string> expectedDirs;  // every drive at the end
  int errorLevel = 0;  // Q's exit code, as a batch file's IF ERRORLEVEL reads it
  // Kilobytes that DOSBox's LOADFIX keeps while Q runs, so that Q's memory
  // block is that much smaller; 0: none.
  int memoryKeptKb = 0;
  // The keys still waiting in the keyboard buffer when Q has ended; -1: not
  // checked.
  int keysLeft = -1;
  // Set: the character codes of the keys still waiting, first to last.
  std::optional<std::string> keysLeftText;
  // A drive built as another kind of disk than the run's ("iso" for E:).
  std::map<char, std::string> diskKinds;
  // Kinds of disk on which DOSBox cannot run the case, each with the reason;
  // the suite reports such a case as not run, with the reason.
  std::map<std::string, std::string> impossibleOn;
};

// Reads one run of a case file (a file, or "file#row") through the shared parser.
bool LoadCaseFile(const std::string& file, Case& out, std::string& error);

}  // namespace dosbox_suite
