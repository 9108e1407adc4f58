// Runs every end-to-end case file (cases/*.case) on the simulated machine:
// the exact bytes written, and where every drive is left.
#include <gtest/gtest.h>

#include <string>

#include "case_file.h"
#include "scripted_console.h"
#include "sim_fixture.h"

namespace {

class CaseFileRun : public testing::TestWithParam<std::string> {};

TEST_P(CaseFileRun, WritesAndLeavesWhatTheCaseSays) {
  cases::Case c;
  std::string error;
  ASSERT_TRUE(cases::Load(GetParam(), c, error)) << error;

  sim::Sim sim;
  sim.Drives(c.drives);
  for (const cases::TreeEntry& entry : c.tree) {
    if (entry.directory) {
      // The attribute bits from the case are added to the directory bit, so a read-only directory
      // gets 16 | 1 = 17.
      sim.Dir(entry.path, static_cast<uint8_t>(16 | entry.attribute));
    } else {
      sim.File(entry.path, static_cast<uint8_t>(32 | entry.attribute));
    }
  }
  // Order matters: the drive of the last cwd line is the one current at start.
  for (const std::string& cwd : c.cwds) sim.Cwd(cwd);
  sim.Keys(c.keyboard);
  // Set but empty still means redirected input, unlike unset.
  if (c.stdinBytes) sim.Stdin(*c.stdinBytes);

  const sim::RunResult run = sim.Run(c.tail);
  EXPECT_EQ(run.ending, scripted_console::Ending::kEndProgram);
  EXPECT_EQ(run.exitCode, c.errorLevel);
  EXPECT_EQ(sim::Printable(run.output), sim::Printable(c.ExpectedOutput()));
  EXPECT_EQ(run.where, c.end);
  EXPECT_EQ(run.dirs, c.ExpectedDirs());
  // Unset leaves the waiting keys unchecked; set to an empty text, it demands that none are left.
  if (c.keysLeft) {
    EXPECT_EQ(sim::Printable(scripted_console::WaitingCharacters()), sim::Printable(*c.keysLeft));
  }
}

std::string CaseName(const testing::TestParamInfo<std::string>& info) {
  return cases::TestNameOf(info.param);
}

// Names must be unique within the suite, so files "a-b" and "a_b" would clash, both becoming
// "a_b".
INSTANTIATE_TEST_SUITE_P(Cases, CaseFileRun, testing::ValuesIn(cases::CaseRuns(Q_CASES_DIR)),
                         CaseName);

}  // namespace
