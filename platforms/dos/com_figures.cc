// Writes Q.COM's figures for the README from the build itself: the size of
// the program file, the segment's use and the least memory from the link's
// symbols, the pools from the sizes the DOS build is compiled with, and the
// queue's room under DOSBox from the memory DOSBox gives a program (a figure
// the DOSBox suite measures and checks). The build runs it after every link
// (build/qcom_figures.md) and, with --write, puts them into the README's
// block of figures when they differ from what it holds, so that no figure
// there is copied by hand.
//
// Usage: com_figures Q.COM SYMBOLS [--write README]
// SYMBOLS is `nm` of the linked ELF file. Exit status: 0, or 1 when the
// README has no block of figures (the block it should hold goes to standard
// error).
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "platforms/dos/platform_limits.h"

namespace {

// The memory block DOSBox 0.74 gives a program started from the suite's Y:
// with 16 MB and a hard disk mounted, from its program segment prefix to the
// block's end. The DOSBox suite's hard-disk run measures it and fails when
// it changes.
constexpr unsigned long kDosboxBlockBytes = 648896;

const char kBegin[] = "<!-- Q.COM figures from the build: begin -->";
const char kEnd[] = "<!-- Q.COM figures from the build: end -->";

// 12345 as "12,345".
std::string Grouped(unsigned long value) {
  std::string digits = std::to_string(value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

std::map<std::string, unsigned long> Symbols(const std::string& path) {
  std::map<std::string, unsigned long> values;
  std::ifstream in(path);
  std::string address, kind, name;
  while (in >> address >> kind >> name) values[name] = std::stoul(address, nullptr, 16);
  return values;
}

// How many directories can wait in `room` bytes of queue at once: an entry
// is a 4-byte header and the bytes of its path that the entry before does
// not share, at most a whole 8.3 name (12) for a sibling, mostly 8 (names
// that begin alike). Past those, a walk drops what does not fit and says so.
std::string WalkHolds(const char* where, unsigned long room) {
  constexpr unsigned long kHeader = 4;
  std::ostringstream out;
  out << "| directories waiting at once that a walk holds " << where
      << ", 8.3 names sharing 4 / 0 bytes with the one before | " << Grouped(room / (kHeader + 8))
      << " / " << Grouped(room / (kHeader + 12)) << " |\n";
  return out.str();
}

std::string Block(unsigned long fileBytes, std::map<std::string, unsigned long>& symbols) {
  const unsigned long least = symbols["__paragraphs_needed"] * 16;
  std::ostringstream out;
  out << kBegin << "\n"
      << "| figure | bytes (directories where said) |\n|---|--:|\n"
      << "| the program file, `build/Q.COM` | " << Grouped(fileBytes) << " |\n"
      << "| the segment in use: program, record, pools and stack (to the top of the stack) | "
      << Grouped(symbols["__stack_top"]) << " |\n"
      << "| the least memory Q runs in | " << Grouped(least) << " |\n"
      << "| the queue's least room, beyond the stack | "
      << Grouped(least - symbols["__queue_start"]) << " |\n"
      << "| the queue's room under DOSBox (16 MB, a hard disk mounted) | "
      << Grouped(kDosboxBlockBytes - symbols["__queue_start"]) << " |\n"
      << WalkHolds("at the least memory", least - symbols["__queue_start"])
      << WalkHolds("under DOSBox", kDosboxBlockBytes - symbols["__queue_start"])
      << "| a text | " << Grouped(kTextCapacity) << " |\n"
      << "| the pool of `parts` | " << Grouped(kPartsPoolBytes) << " |\n"
      << "| the pool of offered paths | " << Grouped(kOfferedPoolBytes) << " |\n"
      << kEnd << "\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--write")) {
    std::cerr << "usage: com_figures Q.COM SYMBOLS [--write README]\n";
    return 2;
  }
  struct stat info;
  if (stat(argv[1], &info) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  std::map<std::string, unsigned long> symbols = Symbols(argv[2]);
  if (symbols.count("__paragraphs_needed") == 0) {
    std::cerr << argv[2] << ": no link symbols\n";
    return 2;
  }
  const std::string block = Block(static_cast<unsigned long>(info.st_size), symbols);
  if (argc == 3) {
    std::cout << block;
    return 0;
  }
  std::ifstream in(argv[4]);
  std::ostringstream text;
  text << in.rdbuf();
  std::string readme = text.str();
  const size_t begin = readme.find(kBegin);
  const size_t end = readme.find(kEnd);
  if (begin == std::string::npos || end == std::string::npos || end < begin) {
    std::cerr << argv[4] << " holds no block of Q.COM figures; it should hold:\n" << block;
    return 1;
  }
  const size_t length = end + sizeof kEnd - 1 - begin + 1;  // with the line's end
  // Rewritten only when a figure changed, so that a build leaves the file
  // alone otherwise.
  if (readme.compare(begin, length, block) != 0) {
    readme.replace(begin, length, block);
    std::ofstream(argv[4], std::ios::binary) << readme;
  }
  return 0;
}
