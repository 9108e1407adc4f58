// The builds checked against each other on random cases (random_case.h):
// each case runs on the simulated machine, in-process, and with the host
// program q over the same tree, and the two must agree byte for byte once
// the host's documented differences are applied to what the machine did:
//
// - lines end in LF, and an offer names its host directory;
// - the host's exit status: 1 when the core noted why the run ended short
//   (a name found nowhere, a drive that is not there, the walk stopped,
//   offers all refused), else 0, with one line on standard error for 1;
// - one argument that names a directory from here, as cd or the drives
//   read it, is that directory (the machine's own change of directory
//   tells which, before anything is searched).
//
// The host lists a directory in name order, so both run the tree sorted.
// A case on which they disagree is printed with its seed, as a case file
// holding what the simulated machine did, to be pasted into tests/cases/.
//
// With --write DIR the cases go instead, in their random stored order, to
// case files in DIR for the DOSBox suite (tests/cross_check/dosbox_sample):
// each with what the simulated machine does with DOSBox's own drives beside
// the case's (Y:, where the suite keeps its folders, and Z:). Left out: a
// case that a batch line or mtools cannot give as it is, and one with a
// wildcard whose search lists Y: or Z: (Y:'s root lists "." and "..").
//
// Usage: q_cross_check [--seed S] [--cases N] [--write DIR]
//   runs the cases of seeds S to S + N - 1 (1 and 300 unless given).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "case_file.h"
#include "host_case.h"
#include "host_texts.h"
#include "machine.h"
#include "q_process.h"
#include "random_case.h"
#include "scripted_console.h"
#include "sim_fixture.h"
#include "temp_tree.h"

namespace {

struct Options {
  uint64_t seed = 1;
  uint64_t cases = 300;
  std::string write;
};
Options options;

// What one run did, in the form a case file gives it.
struct Result {
  std::vector<std::string> out;  // lines without their CR LF
  std::string unended;           // bytes written after the last line end
  std::string end;
  std::map<char, std::string> dirs;
  int errorLevel = 0;  // the simulated machine's exit code, Q.COM's errorlevel
  int hostStatus = 0;
  std::vector<std::string> listed;
  bool ended = false;  // through EndProgram, not waiting for a key
};

void SetUp(sim::Sim& sim, const cases::Case& c, const std::string& dosboxDrives) {
  sim.Drives(c.drives + dosboxDrives);
  for (const cases::TreeEntry& entry : c.tree) {
    if (entry.directory) {
      sim.Dir(entry.path, static_cast<uint8_t>(16 | entry.attribute));
    } else {
      sim.File(entry.path, static_cast<uint8_t>(32 | entry.attribute));
    }
  }
  // DOSBox's Y: holds the suite's folders of images, input and results.
  if (!dosboxDrives.empty()) {
    for (const char* dir : {"Y:\\I", "Y:\\K", "Y:\\R"}) sim.Dir(dir);
  }
  for (const std::string& cwd : c.cwds) sim.Cwd(cwd);
}

Result RunOnSim(const cases::Case& c, const std::string& dosboxDrives = "") {
  sim::Sim sim;
  SetUp(sim, c, dosboxDrives);
  sim.Keys(c.keyboard);
  if (c.stdinBytes) sim.Stdin(*c.stdinBytes);
  const sim::RunResult run = sim.Run(c.tail);
  Result result;
  result.ended = run.ending == scripted_console::Ending::kEndProgram;
  std::string rest = run.output;
  for (size_t cut; (cut = rest.find("\r\n")) != std::string::npos; rest.erase(0, cut + 2)) {
    result.out.push_back(rest.substr(0, cut));
  }
  result.unended = rest;
  result.end = run.where;
  result.dirs = run.dirs;
  result.errorLevel = run.exitCode;
  result.hostStatus = scripted_console::NotedOutcomes().empty() ? 0 : 1;
  result.listed = run.listed;
  return result;
}

// The host's reading of one argument as a directory from here, the
// machine deciding where that is: the run goes there, writes nothing and
// ends with status 0. Nothing when the argument names no directory so.
std::optional<Result> TypedFromHere(const cases::Case& c) {
  const std::vector<std::string> words = host_case::Words(c.tail);
  if (words.size() != 1 || host_texts::IsSwitchWord(words[0])) return std::nullopt;
  const std::string& typed = words[0];
  if (typed[0] == '/' || (typed.size() >= 2 && typed[1] == ':')) return std::nullopt;
  sim::Sim sim;
  SetUp(sim, c, "");
  if (machine::ChangeDirectory(host_texts::CommandTail({typed})) != 0) return std::nullopt;
  Result result;
  result.ended = true;
  result.end = sim.Where();
  for (char letter : c.drives) result.dirs[letter] = sim.DirOf(letter);
  return result;
}

// The case with a run's results as its expected lines and ends.
cases::Case WithResult(cases::Case c, const Result& result) {
  c.out = result.out;
  c.end = result.end;
  const std::map<char, std::string> start = c.StartDirs();
  for (char letter : c.drives) {
    const auto ended = result.dirs.find(letter);
    if (letter != c.end[0] && ended != result.dirs.end() && ended->second != start.at(letter)) {
      c.dirAfter.push_back(ended->second);
    }
  }
  c.errorLevel = result.errorLevel;
  c.hostStatus = result.hostStatus;
  return c;
}

std::string Shown(const std::string& bytes) { return sim::Printable(bytes); }

// Runs q on the case; the differences from `expected`, one line each.
std::string RunOnHost(const cases::Case& c, const Result& expected) {
  temp_tree::TempTree tree;
  const std::string handOff = tree.Path("hand-off");
  q_process::Launch launch = host_case::LaunchIn(c, tree, host_case::Words(c.tail), handOff);
  launch.input = c.stdinBytes;
  launch.typedBefore = c.keyboard;
  q_process::QProcess q(launch);
  const q_process::Ending ending = q.Wait();
  std::string differences;
  auto differ = [&differences](const std::string& what, const std::string& machine,
                               const std::string& host) {
    differences += "  " + what + ": the machine " + machine + ", the host " + host + "\n";
  };
  if (!ending.exited) {
    differ("end", "ended", "was killed by signal " + std::to_string(ending.signal));
  } else if (ending.code != expected.hostStatus) {
    differ("status", std::to_string(expected.hostStatus), std::to_string(ending.code));
  }
  const std::string out = host_case::HostOutput(expected.out, tree);
  if (q.out() != out) differ("output", "\"" + Shown(out) + "\"", "\"" + Shown(q.out()) + "\"");
  const bool oneLine = q.err().rfind("q: ", 0) == 0 && q.err().find('\n') == q.err().size() - 1;
  if (expected.hostStatus == 0 ? !q.err().empty() : !oneLine) {
    differ("standard error", expected.hostStatus == 0 ? "empty" : "one line",
           "\"" + Shown(q.err()) + "\"");
  }
  const std::optional<q_process::HandOff> ended = q_process::ReadHandOff(handOff);
  if (!ended) {
    differ("hand-off", "written", "empty");
    return differences;
  }
  const std::string endPath = tree.Path(host_case::HostRelative(expected.end));
  if (ended->hostPath != endPath) differ("end", endPath, ended->hostPath);
  std::map<char, std::string> dirs;
  for (const host_texts::DriveDir& dir : host_texts::ParseDriveDirs(ended->driveDirs)) {
    const char letter = static_cast<char>('A' + dir.drive - 1);
    dirs[letter] = std::string(1, letter) + ":\\" + dir.path;
  }
  for (const auto& [letter, dir] : expected.dirs) {
    if (dirs[letter] != dir) differ(std::string("drive ") + letter, dir, dirs[letter]);
  }
  return differences;
}

// The failures of the running test so far: the simulated machine's own
// (an overrun, a tree it could not build) among them.
int FailuresSoFar() {
  return testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

std::string SeedLine(uint64_t seed) {
  return "seed " + std::to_string(seed) + " (again: q_cross_check --seed " + std::to_string(seed) +
         " --cases 1)";
}

// One case on both builds; "" when they agree.
std::string CrossCheck(uint64_t seed) {
  const cases::Case c = random_case::Sorted(random_case::Generate(seed));
  const int failuresBefore = FailuresSoFar();
  Result expected = RunOnSim(c);
  if (FailuresSoFar() != failuresBefore || !expected.ended || !expected.unended.empty()) {
    return "the simulated machine did not end as a case can say (ending in \"" +
           Shown(expected.unended) + "\")\n" + random_case::CaseText(c, {SeedLine(seed)});
  }
  cases::Case shown = WithResult(c, expected);
  if (const std::optional<Result> typed = TypedFromHere(c)) {
    expected = *typed;
    shown.hostEnd = expected.end;
    shown.hostStatus = 0;
  }
  const std::string differences = RunOnHost(c, expected);
  if (differences.empty()) return "";
  return "the builds disagree:\n" + differences +
         random_case::CaseText(shown, {SeedLine(seed), "what the simulated machine did"});
}

// The case with every `from` made `to` (a character it does not hold).
cases::Case Replaced(cases::Case c, char from, char to) {
  auto replace = [from, to](std::string& text) { std::replace(text.begin(), text.end(), from, to); };
  for (cases::TreeEntry& entry : c.tree) replace(entry.path);
  for (std::string& cwd : c.cwds) replace(cwd);
  replace(c.tail);
  return c;
}

// A case for the DOSBox suite; false when it cannot be one.
bool WriteForDosbox(uint64_t seed) {
  cases::Case c = random_case::Generate(seed);
  // A batch line cannot pass "%" (in the tail, or in a CD to a start), and
  // mtools writes a name holding "'" as a long name beside a short one of
  // its own making, though DOS takes "'" in a short name: each becomes a
  // character of DOS names that the case does not hold.
  for (char awkward : {'%', '\''}) {
    const std::string text = random_case::CaseText(c, {});
    if (text.find(awkward) == std::string::npos) continue;
    const std::string others = "!#$&()-@^_`{}~";
    const size_t free = others.find_first_not_of(text);
    if (free == std::string::npos) return false;
    c = Replaced(c, awkward, others[free]);
  }
  if (c.tail.find_first_of("<>|") != std::string::npos) return false;
  const Result result = RunOnSim(c, "YZ");
  if (!result.ended || !result.unended.empty() || result.end[0] >= 'Y') return false;
  // The root of Y:, a host directory, lists "." and ".." under DOSBox
  // (and Z: is DOSBox's own), which the simulated machine's roots do not
  // hold: only a wildcard can fit them.
  for (const std::string& dir : result.listed) {
    if (dir[0] >= 'Y' && c.tail.find_first_of("?*") != std::string::npos) return false;
  }
  // The help screen names DOSBox's Z: as the last drive, as it should, but
  // its other lines are checked by a case file of their own.
  cases::Case written = WithResult(c, result);
  written.hostStatus = 0;
  std::ofstream(options.write + "/" + c.name + ".case")
      << random_case::CaseText(written, {SeedLine(seed),
                                         "in its random stored order: for a FAT image only"});
  return true;
}

TEST(CrossCheck, TheSimulatedMachineAndTheHostAgree) {
  uint64_t disagreements = 0;
  for (uint64_t seed = options.seed; seed < options.seed + options.cases; ++seed) {
    const std::string report = CrossCheck(seed);
    if (report.empty()) continue;
    ++disagreements;
    ADD_FAILURE() << report;
  }
  std::cout << options.cases << " cases from seed " << options.seed << ", " << disagreements
            << " disagreements\n";
}

TEST(CrossCheck, WritesCasesForDosbox) {
  uint64_t written = 0;
  for (uint64_t seed = options.seed; seed < options.seed + options.cases; ++seed) {
    written += WriteForDosbox(seed) ? 1 : 0;
  }
  ASSERT_FALSE(testing::Test::HasFailure());
  std::cout << written << " of " << options.cases << " cases written to " << options.write << "\n";
}

bool ParseOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (arg == "--seed") {
      options.seed = std::strtoull(value.c_str(), nullptr, 10);
    } else if (arg == "--cases") {
      options.cases = std::strtoull(value.c_str(), nullptr, 10);
    } else if (arg == "--write") {
      options.write = value;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!ParseOptions(argc, argv)) {
    std::cerr << "usage: q_cross_check [--seed S] [--cases N] [--write DIR]\n";
    return 2;
  }
  GTEST_FLAG_SET(filter, options.write.empty() ? "CrossCheck.TheSimulatedMachineAndTheHostAgree"
                                               : "CrossCheck.WritesCasesForDosbox");
  return RUN_ALL_TESTS();
}
