// A simulated machine for one test: a tree described in a line or two, the
// keyboard and standard input, a run of the program with a tail, and what
// the run left behind (output bytes, drives and directories, listings).
//
//   Sim sim{{"C:\\DOS", "C:\\DOS\\BIN", "C:\\UTIL", "D:\\GAMES"}};
//   sim.File("C:\\DOS\\README.TXT").Cwd("D:\\GAMES").Cwd("C:\\UTIL");
//   auto run = sim.Run("DO");
//   EXPECT_EQ(run.output, "");
//   EXPECT_EQ(run.where, "C:\\DOS");
//   EXPECT_EQ(run.dirs['D'], "D:\\GAMES");
//   EXPECT_EQ(run.listed, (std::vector<std::string>{"C:\\UTIL", "C:\\"}));
//
// A description that cannot be built (a Cwd into nothing, a malformed path)
// fails the test where it is written, and so does a buffer of the core that
// would overrun the size DOS gives it (machine::SetOverrunHandler). Two
// texts in double braces ({{"C:\\A", "C:\\B"}}) are one range, not two
// directories: write {"C:\\A", "C:\\B"}.
//
// The machine, the storage, the console and SearchState are single
// instances, as on DOS: a Sim resets all of them when it is made, so one
// Sim lives at a time. Runs on the same Sim keep the drives and directories
// they left, as DOS does between two commands.
//
// Seam-level helpers (Request, Find, ListAll) go through DirService and
// FindEntry with the request fields of SearchState, as the core does.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "machine.h"
#include "scripted_console.h"

namespace sim {

// Storage, machine, console and SearchState back to nothing at all.
void ResetAll();

// What one run of the program left.
struct RunResult {
  std::string output;                // every byte written
  std::string where;                 // current drive and its directory: "C:\DOS"
  std::map<char, std::string> dirs;  // every drive's directory: 'D' -> "D:\GAMES"
  std::vector<std::string> listed;   // directories listed, in order: "C:\DOS"
  scripted_console::Ending ending;
  int exitCode;
};

// The answer of one DirService request.
struct DirAnswer {
  int16_t result;
  int16_t drive;
  std::string path;
  bool operator==(const DirAnswer&) const = default;
};

// The answer of one FindEntry request.
struct FindAnswer {
  int16_t result;
  int16_t attribute;
  std::string name;
  bool operator==(const FindAnswer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DirAnswer& answer);
std::ostream& operator<<(std::ostream& out, const FindAnswer& answer);

// Bytes as a C string literal would show them: "\r\n", "\x1b".
std::string Printable(std::string_view bytes);

class Sim {
 public:
  // Directories in stored order, parents before children; the drives they
  // name exist. C is current, every drive at its root.
  explicit Sim(std::initializer_list<std::string_view> directories = {});

  Sim& Drives(std::string_view letters);  // drives that exist, empty: "CD"
  Sim& Dir(std::string_view path, uint8_t attribute = 16);
  Sim& File(std::string_view path, uint8_t attribute = 32);
  Sim& NotReady(char letter, uint8_t code = 2);
  // A letter that can be selected with no disk behind it (DOSBox's empty A:).
  Sim& LetterWithoutDisk(char letter);
  Sim& FailListing(std::string_view directory, size_t after, int16_t code);
  // That drive's current directory; its drive becomes the current drive.
  Sim& Cwd(std::string_view path);
  Sim& PathLimit(size_t characters);
  // Names of any length, as the host presents them: the find's name field
  // is then held to no DOS size.
  Sim& LongNames();

  Sim& Keys(std::string_view characters);  // one key per byte
  Sim& Key(scripted_console::Key key);
  Sim& Stdin(std::string_view bytes);  // standard input redirected
  Sim& StdoutToFile();
  Sim& Dos(uint8_t major, uint8_t minor);

  // Runs the program with `tail` as typed after its name.
  RunResult Run(std::string_view tail);

  DirAnswer Request(int16_t op, int16_t drive, std::string_view path);
  FindAnswer Find(int16_t op, std::string_view root, std::string_view mask);
  // Find first, then find next until a request fails; the failing answer
  // is the last element.
  std::vector<FindAnswer> ListAll(std::string_view root, std::string_view mask);

  std::string Where() const;             // "C:\DOS"
  std::string DirOf(char letter) const;  // "D:\GAMES"
  std::vector<std::string> Listed() const;
  size_t KeysWaiting() const;

 private:
  void Boot();
  bool cwdGiven_ = false;
  std::string lettersWithoutDisk_;
  size_t pathLimit_ = machine::kDosPathLimit;
  bool longNames_ = false;
};

}  // namespace sim
