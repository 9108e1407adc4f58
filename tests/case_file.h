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

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cases {

struct TreeEntry {
  std::string path;  // "C:\DOS\BIN"
  bool directory;
};

struct Case {
  std::string name;                       // the file name without ".case"
  std::string drives;                     // "CD": drive letters in the order given
  std::vector<TreeEntry> tree;            // dir and file lines, in order
  std::vector<std::string> cwds;          // cwd lines, in order
  std::string tail;                       // as typed after the command name
  std::optional<std::string> stdinBytes;  // set: standard input is redirected
  std::string keyboard;                   // keys waiting at start, one per byte
  std::vector<std::string> out;           // expected lines, without CR LF
  std::string end;                        // "C:\DOS": the current drive and its directory
  std::vector<std::string> dirAfter;      // other drives' directories at the end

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
bool Parse(std::string_view text, Case& parsed, std::string& error);
bool Load(const std::string& file, Case& parsed, std::string& error);

// The *.case files of `directory`, full paths, sorted by name.
std::vector<std::string> CaseFiles(const std::string& directory);

// A test name for a case file: its base name without ".case", with every
// character other than a letter or digit made "_".
std::string TestNameOf(const std::string& path);

}  // namespace cases
