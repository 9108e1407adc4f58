// q_case_tool PART RUN: prints one part of a parsed case, for runners written
// in shell, so that they read a case exactly as the C++ runners do. RUN is a
// case file, or "file#row" for a row of its table.
//
//   drives    the drive letters, one a line
//   tree      "dir PATH" or "file PATH", one a line, in order
//   start     "X PATH" per drive: its directory at start, then the line
//             "current X"
//   tail      the tail's bytes, raw       stdin     standard input's bytes, raw
//   keyboard  the waiting keys, raw       output    the expected output, raw
//   redirect  "yes" when standard input is redirected, else "no"
//   finish    "X PATH" per drive: where it must be at the end, then the line
//             "current X"
//
// Exit status 0, or 2 with a message on standard error for a bad case file.
#include <iostream>
#include <string>

#include "case_file.h"

namespace {

void PrintDirs(const std::map<char, std::string>& dirs, char current) {
  for (const auto& [letter, path] : dirs) std::cout << letter << ' ' << path << '\n';
  std::cout << "current " << current << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: q_case_tool drives|tree|start|tail|stdin|keyboard|output|redirect|finish "
                 "RUN\n";
    return 2;
  }
  const std::string part = argv[1];
  cases::Case parsed;
  std::string error;
  if (!cases::Load(argv[2], parsed, error)) {
    std::cerr << error << '\n';
    return 2;
  }
  if (part == "drives") {
    for (char letter : parsed.drives) std::cout << letter << '\n';
  } else if (part == "tree") {
    for (const cases::TreeEntry& entry : parsed.tree) {
      std::cout << (entry.directory ? "dir " : "file ") << entry.path << '\n';
    }
  } else if (part == "start") {
    PrintDirs(parsed.StartDirs(), parsed.StartDrive());
  } else if (part == "tail") {
    std::cout << parsed.tail;
  } else if (part == "stdin") {
    std::cout << parsed.stdinBytes.value_or("");
  } else if (part == "keyboard") {
    std::cout << parsed.keyboard;
  } else if (part == "output") {
    std::cout << parsed.ExpectedOutput();
  } else if (part == "redirect") {
    std::cout << (parsed.stdinBytes ? "yes" : "no") << '\n';
  } else if (part == "finish") {
    PrintDirs(parsed.ExpectedDirs(), parsed.end[0]);
  } else {
    std::cerr << "unknown part: " << part << '\n';
    return 2;
  }
  return 0;
}
