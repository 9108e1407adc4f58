// End-to-end case files (cases/*.case, format in cases/FORMAT.md): the
// parser that every build's runner shares.
//
// C++ runners use Load and the readings of Case; shell runners call
// q_case_tool (case_tool.cc), which prints one part of a parsed case.
// Parsing is strict: an unknown directive, a malformed path, a text without
// its closing "|", a bad "\x" escape or a tree line on a drive not named by
// `drives` is an error with its line number, so that every runner reads a
// case the same way or not at all.
#pragma once

#include <stdint.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cases {

struct TreeEntry {
  std::string path;  // "C:\DOS\BIN"
  bool directory;
  uint8_t attribute = 0;  // from `attrib` lines: read-only 1, archive 32
};

struct Case {
  std::string name;                       // the file name without ".case"
  std::string drives;                     // "CD": drive letters in the order given
  std::vector<TreeEntry> tree;            // dir and file lines, in order
  std::vector<std::string> cwds;          // cwd lines, in order
  std::string tail;                       // as typed after the command name
  std::optional<std::string> stdinBytes;  // set: standard input is redirected
  std::string keyboard;                   // keys waiting at start, one per byte
  std::optional<std::string> keysLeft;    // set: the keys still waiting at the end
  std::vector<std::string> out;           // expected lines, without CR LF
  std::string end;                        // "C:\DOS": the current drive and its directory
  std::vector<std::string> dirAfter;      // other drives' directories at the end
  // A table of runs: each row its own run of the same machine, with its own
  // tail and end; empty when the file is one run.
  struct Row {
    std::string name;  // letters, digits and "_"
    std::string tail;
    std::string end;
  };
  std::vector<Row> rows;
  int errorLevel = 0;   // the exit code of Q.COM and the simulated machine
  int hostStatus = 0;   // the host program's exit status
  std::string hostEnd;  // set: where the host program ends instead of `end`

  // The expected bytes: each `out` line followed by CR LF.
  std::string ExpectedOutput() const;
  // The drive current at start: that of the last cwd line, else C.
  char StartDrive() const;
  // Each drive's directory at start: its cwd line, else its root ("D:\").
  std::map<char, std::string> StartDirs() const;
  // Each drive's directory at the end: `end` for its drive, `dir-after`
  // lines for theirs, and every other drive where it began.
  std::map<char, std::string> ExpectedDirs() const;
};

// Decodes the bytes between the first "|" and the last "|" of `line`:
// "\xHH" is that byte, "\\" one backslash, any other "\" itself.
bool DecodeText(std::string_view line, std::string& bytes, std::string& error);

// Parses the text of a case file; on failure `error` says which line and why.
// A file with a table keeps its rows in `rows`, and its tail and end empty.
bool Parse(std::string_view text, Case& parsed, std::string& error);

// Loads one run: `run` is a file's path, or for a row of its table the path,
// "#" and the row's name (as CaseRuns gives them). A row's run is the file
// with the row's tail and end.
bool Load(const std::string& run, Case& parsed, std::string& error);

// The *.case files of `directory`, full paths, sorted by name.
std::vector<std::string> CaseFiles(const std::string& directory);

// Every run of a case file, as Load takes them: the path itself, or one
// "path#row" per row of its table, in order. A file that cannot be parsed
// is one run, so that its error is reported where it is loaded.
std::vector<std::string> RunsOf(const std::string& file);
// The runs of every case file of `directory`, file by file.
std::vector<std::string> CaseRuns(const std::string& directory);

// A test name for a run: the file's base name without ".case", then "_" and
// the row's name for a row, with every character other than a letter or
// digit made "_".
std::string TestNameOf(const std::string& run);

}  // namespace cases
