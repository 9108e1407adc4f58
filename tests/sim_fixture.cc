// The simulated machine of the tests: builders over the memory storage and
// the scripted console, and the readings a test makes afterwards.
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/services/directory_services.h"
#include "core/record/search_state.h"
#include "machine.h"
#include "memory_storage.h"
#include "simulated_program.h"

namespace sim {
namespace {

void AssignString(Text& text, std::string_view bytes) {
  AssignBytes(text, reinterpret_cast<const uint8_t*>(bytes.data()),
              static_cast<uint32_t>(bytes.size()));
}

std::string String(const Text& text) {
  return std::string(reinterpret_cast<const char*>(text.bytes), text.length);
}

// Drives count from 1, so drive 3 gives 'A' + 3 - 1 = 'C' and the text starts as "C:\". The
// directory text is joined on without a further backslash.
std::string Absolute(int drive) {
  std::string path{static_cast<char>('A' + drive - 1), ':', '\\'};
  return path + machine::CurrentDirectoryText(drive);
}

// An overrun of a buffer DOS sizes fails the test where it happens; on DOS
// it would have written over the segment.
void FailOnOverrun(const char* what) { ADD_FAILURE() << "overrun: " << what; }

}  // namespace

// The overrun handler goes in first, so it is already in place while the rest is set back.
void ResetAll() {
  machine::SetOverrunHandler(FailOnOverrun);
  memory_storage::Reset();
  scripted_console::Reset();
  machine::Reset();
  ResetSearchState();
  // The pools' limits outlive ResetSearchState on purpose (a platform sets
  // them once); a test that narrowed one must not narrow the next test's.
  state.parts.limit = 0;
  state.offeredPaths.limit = 0;
  state.dirQueue.limit = 0;
}

std::string Printable(std::string_view bytes) {
  std::string shown;
  for (char c : bytes) {
    // Where char is signed, byte 0x80 would widen to a negative int and print as ffffff80, which
    // the five-byte buffer would cut to "\xff".
    const auto byte = static_cast<uint8_t>(c);
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\\') {
      shown += "\\\\";
    } else if (byte < 32 || byte > 126) {
      // Room for four characters and the terminating zero: byte 27 becomes "\x1b".
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      shown += hex;
    } else {
      shown += c;
    }
  }
  return shown;
}

// GoogleTest finds this operator through the argument's namespace and prints both sides of a
// failed EXPECT_EQ with it, so it has to stay in sim.
std::ostream& operator<<(std::ostream& out, const DirAnswer& answer) {
  return out << "{result " << answer.result << ", drive " << answer.drive << ", path \""
             << Printable(answer.path) << "\"}";
}

std::ostream& operator<<(std::ostream& out, const FindAnswer& answer) {
  return out << "{result " << answer.result << ", attribute " << answer.attribute << ", name \""
             << Printable(answer.name) << "\"}";
}

Sim::Sim(std::initializer_list<std::string_view> directories) {
  ResetAll();
  for (std::string_view path : directories) Dir(path);
}

void Sim::Boot() {
  // Until a test names a current directory, the machine is as a boot leaves
  // it with the drives it has so far: on C when C exists.
  if (cwdGiven_) return;
  // The path limit, long names and diskless letters are kept in the Sim's own fields and applied
  // again after each reset, so a later Dir or Drives in the chain does not lose them.
  machine::Reset();
  machine::SetPathLimit(pathLimit_);
  if (longNames_) machine::SetNameFieldBytes(kTextCapacity);
  for (char letter : lettersWithoutDisk_) machine::AddLetterWithoutDisk(letter - 'A' + 1);
}

Sim& Sim::Drives(std::string_view letters) {
  for (char letter : letters) memory_storage::AddDrive(letter);
  Boot();
  return *this;
}

// A failed EXPECT_TRUE marks the test as failed but does not stop it, so the rest of the chain
// still runs.
Sim& Sim::Dir(std::string_view path, uint8_t attribute) {
  EXPECT_TRUE(memory_storage::AddDirectory(path, attribute)) << "bad directory " << path;
  Boot();
  return *this;
}

Sim& Sim::File(std::string_view path, uint8_t attribute) {
  EXPECT_TRUE(memory_storage::AddFile(path, attribute)) << "bad file " << path;
  Boot();
  return *this;
}

Sim& Sim::NotReady(char letter, uint8_t code) {
  memory_storage::SetNotReady(letter, code);
  Boot();
  return *this;
}

Sim& Sim::LetterWithoutDisk(char letter) {
  lettersWithoutDisk_ += letter;
  Boot();
  // After a Cwd, Boot returns early and registers nothing; this direct call is what makes the
  // letter known then.
  machine::AddLetterWithoutDisk(letter - 'A' + 1);
  return *this;
}

Sim& Sim::FailListing(std::string_view directory, size_t after, int16_t code) {
  EXPECT_TRUE(memory_storage::FailListing(directory, after, code)) << "no directory " << directory;
  return *this;
}

Sim& Sim::Cwd(std::string_view path) {
  EXPECT_EQ(machine::ChangeDirectory(path), 0) << "cannot enter " << path;
  // "D:\GAMES" selects 'D' - 'A' + 1 = 4, so the letter must be uppercase. A path without a drive
  // letter leaves the selection alone, and after several Cwd calls the last one with a letter
  // decides the current drive.
  if (path.size() >= 2 && path[1] == ':') machine::SelectDrive(path[0] - 'A' + 1);
  // From here on Boot does nothing, so a File or Dir added later keeps the directories chosen.
  cwdGiven_ = true;
  return *this;
}

Sim& Sim::LongNames() {
  longNames_ = true;
  machine::SetNameFieldBytes(kTextCapacity);
  return *this;
}

Sim& Sim::PathLimit(size_t characters) {
  pathLimit_ = characters;
  // Applied at once as well as stored, because no later Boot may come to do it.
  machine::SetPathLimit(characters);
  return *this;
}

Sim& Sim::Keys(std::string_view characters) {
  scripted_console::PushKeys(characters);
  return *this;
}

Sim& Sim::Key(scripted_console::Key key) {
  scripted_console::PushKey(key);
  return *this;
}

Sim& Sim::Stdin(std::string_view bytes) {
  scripted_console::RedirectStdin(bytes);
  return *this;
}

Sim& Sim::StdoutToFile() {
  scripted_console::RedirectStdout();
  return *this;
}

Sim& Sim::Dos(uint8_t major, uint8_t minor) {
  scripted_console::SetDosVersion(major, minor);
  return *this;
}

// The tail gets the carriage return that ends a DOS command tail. Output and the listing record
// are cleared before the program starts, so the result covers this run alone.
RunResult Sim::Run(std::string_view tail) {
  scripted_console::SetRawTail(std::string(tail) + "\r");
  scripted_console::ClearOutput();
  memory_storage::ClearListed();
  ResetSearchState();
  const scripted_console::ProgramEnd end = simulated_program::Run();
  RunResult run;
  run.output = scripted_console::Output();
  run.where = Where();
  // A drive that does not exist gets no entry, and reading it with dirs['X'] yields an empty
  // string.
  for (int drive = 1; drive <= 26; ++drive) {
    if (storage::HasDrive(drive)) run.dirs[static_cast<char>('A' + drive - 1)] = Absolute(drive);
  }
  run.listed = memory_storage::Listed();
  run.ending = end.ending;
  run.exitCode = end.exitCode;
  return run;
}

// The drive and path fields carry the request in and the answer out, so both are read again after
// the service returns. The answer holds copies, which a later request cannot change.
DirAnswer Sim::Request(int16_t op, int16_t drive, std::string_view path) {
  state.op = op;
  state.drive = drive;
  AssignString(state.path, path);
  DirService();
  return DirAnswer{state.result, state.drive, String(state.path)};
}

FindAnswer Sim::Find(int16_t op, std::string_view root, std::string_view mask) {
  state.op = op;
  AssignString(state.root, root);
  AssignString(state.mask, mask);
  FindEntry();
  // Attribute and name are read whatever the result says, so after a failure they are simply what
  // the fields then hold.
  return FindAnswer{state.result, state.attribute, String(state.entryName)};
}

// Operation 1 starts the search and 2 continues it while the result is 0. Two matches give three
// answers, and no match gives one, the failure itself.
std::vector<FindAnswer> Sim::ListAll(std::string_view root, std::string_view mask) {
  std::vector<FindAnswer> answers{Find(1, root, mask)};
  // A bound, so that a machine that never ends a listing fails the test
  // instead of hanging it.
  while (answers.back().result == 0 && answers.size() < 10000) {
    answers.push_back(Find(2, root, mask));
  }
  return answers;
}

std::string Sim::Where() const { return Absolute(machine::CurrentDrive()); }

std::string Sim::DirOf(char letter) const { return Absolute(letter - 'A' + 1); }

// Run clears this record as it begins; Find and ListAll do not clear it.
std::vector<std::string> Sim::Listed() const { return memory_storage::Listed(); }

// Run does not empty the key queue itself, so a test can check here that the program read all the
// keys it was given.
size_t Sim::KeysWaiting() const { return scripted_console::KeysWaiting(); }

}  // namespace sim
