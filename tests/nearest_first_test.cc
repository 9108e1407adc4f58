// The nearest-first plan (the host's): the walk widens outward from the
// current directory, components resolve inside each other, a component found
// nowhere ends the run where it began, an exact name goes first at each
// level, and "*" and "?" are read as shells read them. Each case runs drive
// by drive too, as DOS searches, to show what the plan changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/record/search_state.h"
#include "memory_storage.h"
#include "sim_fixture.h"

namespace {

using Listing = std::vector<std::string>;

// A developer's home as drive C: two projects with the same inner names, a
// project and its worktree, a node_modules, and names elsewhere that a walk
// from the root meets first. D is the system's.
sim::Sim Home() {
  sim::Sim machine{
      "C:\\DOCUMENTS\\DOCS",
      "C:\\DOCUMENTS\\MAN",
      "C:\\PROJECTS\\API-SERVER\\PACKAGES\\LIB",
      "C:\\PROJECTS\\API-SERVER-HOTFIX\\PACKAGES\\LIB",
      "C:\\PROJECTS\\CLIENT-A\\BUILD",
      "C:\\PROJECTS\\CLIENT-A\\DOCS",
      "C:\\PROJECTS\\CLIENT-A\\NODE_MODULES\\CORE-JS-COMPAT",
      "C:\\PROJECTS\\CLIENT-A\\NODE_MODULES\\TYPESCRIPT",
      "C:\\PROJECTS\\CLIENT-A\\SRC\\COMPONENTS",
      "C:\\PROJECTS\\CLIENT-A\\SRC\\CORE",
      "C:\\PROJECTS\\CLIENT-A\\SRC\\HOOKS",
      "C:\\PROJECTS\\CLIENT-A\\SRC\\TYPES",
      "C:\\PROJECTS\\CLIENT-B\\NODE_MODULES",
      "C:\\PROJECTS\\CLIENT-B\\SRC\\CORE-UTILS",
      "C:\\PROJECTS\\CLIENT-B\\SRC\\HOOKS",
      "C:\\PROJECTS\\CLIENT-B\\SRC\\TYPES",
      "C:\\PROJECTS\\WEB-FRONTEND\\SRC\\HOOKS",
      "C:\\TMP\\BUILD",
      "D:\\USR\\SHARE\\MAN",
      "D:\\USR\\SRC",
  };
  machine.LongNames();
  return machine;
}

constexpr const char* kProjects = "C:\\PROJECTS";
constexpr const char* kClientA = "C:\\PROJECTS\\CLIENT-A";

struct PlanCase {
  const char* name;
  const char* cwd;
  const char* tail;
  const char* nearest;       // where the nearest-first plan ends
  const char* driveByDrive;  // where the drive-by-drive plan ends
};

class NearestFirst : public testing::TestWithParam<PlanCase> {};

TEST_P(NearestFirst, EndsNearerThanDriveByDrive) {
  const PlanCase& c = GetParam();
  for (SearchPlan plan : {SearchPlan::kNearestFirst, SearchPlan::kDriveByDrive}) {
    sim::Sim machine = Home();
    machine.Cwd(c.cwd);
    scripted_console::ChooseSearchPlan(plan);
    const bool nearest = plan == SearchPlan::kNearestFirst;
    EXPECT_EQ(machine.Run(c.tail).where, nearest ? c.nearest : c.driveByDrive)
        << (nearest ? "nearest first" : "drive by drive");
  }
}

INSTANTIATE_TEST_SUITE_P(
    HomeTree, NearestFirst,
    testing::Values(
        // The walk widens outward.
        PlanCase{"AProjectsOwnSubtreeComesFirst", "C:\\PROJECTS\\WEB-FRONTEND", "HOOKS",
                 "C:\\PROJECTS\\WEB-FRONTEND\\SRC\\HOOKS", "C:\\PROJECTS\\CLIENT-A\\SRC\\HOOKS"},
        PlanCase{"AnAncestorsSubtreeBeforeTheRoots", "C:\\PROJECTS\\CLIENT-A\\SRC\\COMPONENTS",
                 "BUILD", "C:\\PROJECTS\\CLIENT-A\\BUILD", "C:\\TMP\\BUILD"},
        PlanCase{"TheNearestAncestorFirst", "C:\\PROJECTS\\CLIENT-A\\SRC\\COMPONENTS", "DOCS",
                 "C:\\PROJECTS\\CLIENT-A\\DOCS", "C:\\DOCUMENTS\\DOCS"},
        PlanCase{"TheCurrentDriveBeforeTheOthers", "D:\\USR\\SRC", "MAN", "D:\\USR\\SHARE\\MAN",
                 "C:\\DOCUMENTS\\MAN"},
        PlanCase{"AnotherDriveWhenThisOneHasNone", kClientA, "SHARE", "D:\\USR\\SHARE",
                 "D:\\USR\\SHARE"},
        // Components resolve inside each other.
        PlanCase{"ALaterComponentInsideTheEarlierMatch", kClientA, "CLIENT-B TYPES",
                 "C:\\PROJECTS\\CLIENT-B\\SRC\\TYPES",
                 "C:\\PROJECTS\\CLIENT-A\\NODE_MODULES\\TYPESCRIPT"},
        PlanCase{"AWorktreesOwnLib", "C:\\", "API-SERVER-HOTFIX LIB",
                 "C:\\PROJECTS\\API-SERVER-HOTFIX\\PACKAGES\\LIB",
                 "C:\\PROJECTS\\API-SERVER\\PACKAGES\\LIB"},
        PlanCase{"ATypoEndsTheRunWhereItBegan", "C:\\PROJECTS\\WEB-FRONTEND", "CLINET-A SRC",
                 "C:\\PROJECTS\\WEB-FRONTEND", "C:\\PROJECTS\\WEB-FRONTEND\\SRC"},
        PlanCase{"ALaterTypoEndsItThereToo", kProjects, "CLIENT-A SCR", kProjects,
                 "C:\\PROJECTS\\CLIENT-A"},
        // An exact name first, per level.
        PlanCase{"AnExactNameBeforeALongerOneOfItsLevel", kClientA, "TYPES",
                 "C:\\PROJECTS\\CLIENT-A\\SRC\\TYPES",
                 "C:\\PROJECTS\\CLIENT-A\\NODE_MODULES\\TYPESCRIPT"},
        PlanCase{"AnExactNameBeforeAnEarlierLongerOne", kClientA, "CORE",
                 "C:\\PROJECTS\\CLIENT-A\\SRC\\CORE",
                 "C:\\PROJECTS\\CLIENT-A\\NODE_MODULES\\CORE-JS-COMPAT"},
        PlanCase{"TheOwnSubtreeBeforeASiblingProject", "C:\\PROJECTS\\CLIENT-B", "TYPE",
                 "C:\\PROJECTS\\CLIENT-B\\SRC\\TYPES",
                 "C:\\PROJECTS\\CLIENT-A\\NODE_MODULES\\TYPESCRIPT"},
        PlanCase{"ANearerLongerNameBeforeAFartherExactOne", "C:\\PROJECTS\\CLIENT-B", "CORE",
                 "C:\\PROJECTS\\CLIENT-B\\SRC\\CORE-UTILS",
                 "C:\\PROJECTS\\CLIENT-A\\NODE_MODULES\\CORE-JS-COMPAT"},
        PlanCase{"TheStartDirectoryWaitsAndIsPassedOver", "C:\\PROJECTS\\CLIENT-A\\SRC\\TYPES",
                 "TYPE", "C:\\PROJECTS\\CLIENT-A\\NODE_MODULES\\TYPESCRIPT",
                 "C:\\PROJECTS\\CLIENT-A\\NODE_MODULES\\TYPESCRIPT"},
        // Wildcards as shells read them.
        PlanCase{"AStarInsideFitsAnyRun", "C:\\", "WEB*END", "C:\\PROJECTS\\WEB-FRONTEND", "C:\\"},
        PlanCase{"StarsAroundMeanContains", "C:\\", "*FRONT*", "C:\\PROJECTS\\WEB-FRONTEND",
                 "C:\\"},
        PlanCase{"AStarBetweenTwoWords", "C:\\", "API*HOTFIX", "C:\\PROJECTS\\API-SERVER-HOTFIX",
                 "C:\\"},
        PlanCase{"AStarMayStandForNothing", kProjects, "CLIENT-*A", "C:\\PROJECTS\\CLIENT-A",
                 kProjects},
        PlanCase{"AQuestionMarkIsOneCharacter", kClientA, "TYPE?CRIPT",
                 "C:\\PROJECTS\\CLIENT-A\\NODE_MODULES\\TYPESCRIPT",
                 "C:\\PROJECTS\\CLIENT-A\\NODE_MODULES\\TYPESCRIPT"},
        PlanCase{"AQuestionMarkIsNeverNone", "C:\\PROJECTS\\CLIENT-A\\SRC", "TYPES?",
                 "C:\\PROJECTS\\CLIENT-A\\NODE_MODULES\\TYPESCRIPT",
                 "C:\\PROJECTS\\CLIENT-A\\SRC\\TYPES"},
        PlanCase{"ALeadingStarAloneMeansContains", kProjects, "*FRONT",
                 "C:\\PROJECTS\\WEB-FRONTEND", "C:\\PROJECTS\\WEB-FRONTEND"},
        PlanCase{"ALoneStarStillGoesUp", kClientA, "*", kProjects, kProjects},
        // Bracket classes as shells read them; DOS reads "[" as a character.
        PlanCase{"AClassIsOneOfItsCharacters", kProjects, "CLIENT-[BC]",
                 "C:\\PROJECTS\\CLIENT-B", kProjects},
        PlanCase{"AClassRange", kProjects, "CLIENT-[B-Z]", "C:\\PROJECTS\\CLIENT-B", kProjects},
        PlanCase{"ANegatedClass", kProjects, "CLIENT-[!A]", "C:\\PROJECTS\\CLIENT-B", kProjects},
        PlanCase{"ACaretNegatesToo", kProjects, "CLIENT-[^A]", "C:\\PROJECTS\\CLIENT-B",
                 kProjects},
        PlanCase{"AClassFirstAndAStar", "C:\\", "[UVW]EB*END", "C:\\PROJECTS\\WEB-FRONTEND",
                 "C:\\"},
        PlanCase{"ADashFirstInAClassIsItself", kProjects, "CLIENT[-X]A",
                 "C:\\PROJECTS\\CLIENT-A", kProjects},
        PlanCase{"AClassTakesOneCharacter", kProjects, "CLIENT-[AB][AB]", kProjects, kProjects},
        PlanCase{"ABracketThatNoneClosesIsItself", kProjects, "CLIENT-[A", kProjects,
                 kProjects}),
    [](const testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// A miss lists each directory once, nearest first by steps: here, its
// subdirectories and its parent (without here), then theirs, the drive's
// root; the other drive's root at its own distance, past the top that holds
// both. The platform is told each directory the walk queues, in the order
// the walk lists them, and each listing as it comes.
TEST(NearestFirstWalk, ListsEachDirectoryOnceNearestFirst) {
  sim::Sim machine{"C:\\A\\B\\C1", "C:\\A\\B\\C2", "C:\\A\\X", "C:\\Y", "D:\\E"};
  machine.Cwd("C:\\A\\B");
  scripted_console::ChooseSearchPlan(SearchPlan::kNearestFirst);
  const sim::RunResult run = machine.Run("ZZZ");
  EXPECT_EQ(run.where, "C:\\A\\B");
  EXPECT_EQ(run.listed, (Listing{"C:\\A\\B",                                  // 0 steps
                                 "C:\\A\\B\\C1", "C:\\A\\B\\C2", "C:\\A",  // 1
                                 "C:\\A\\X", "C:\\",                          // 2
                                 "C:\\Y",                                     // 3
                                 "D:\\",                                      // 4
                                 "D:\\E"}));                                  // 5
  EXPECT_EQ(memory_storage::Queued(),
            (Listing{"C:\\A\\B\\C1", "C:\\A\\B\\C2", "C:\\A", "C:\\A\\X", "C:\\", "C:\\Y", "D:\\",
                     "D:\\E"}));
  EXPECT_EQ(scripted_console::WalkListings(), run.listed);
  ASSERT_EQ(scripted_console::NotedOutcomes().size(), 1u);
  EXPECT_EQ(scripted_console::NotedOutcomes()[0].subject, "ZZZ");
}

// Offers come nearest first too, the exact name of a level before the
// longer ones of the same level, each once.
TEST(NearestFirstWalk, OffersTheExactNameOfALevelFirst) {
  sim::Sim machine = Home();
  machine.Cwd(kClientA).Keys("CCx");
  scripted_console::ChooseSearchPlan(SearchPlan::kNearestFirst);
  const sim::RunResult run = machine.Run("TYPES /A");
  EXPECT_EQ(run.output,
            " \r\nMultiple Directory Search\r\n"
            "Press `C' to continue search, any other key to end\r\n \r\n"
            "C:\\PROJECTS\\CLIENT-A\\SRC\\TYPES> \r\n"
            "C:\\PROJECTS\\CLIENT-A\\NODE_MODULES\\TYPESCRIPT> \r\n"
            "C:\\PROJECTS\\CLIENT-B\\SRC\\TYPES> \r\n");
  EXPECT_EQ(run.where, "C:\\PROJECTS\\CLIENT-B\\SRC\\TYPES");
}

}  // namespace

namespace {

// The level's waiting matches are kept up to the table's room (100); past it
// they are taken as met, so the order bends and none is lost.
TEST(NearestFirstWalk, PastAHundredWaitingMatchesNoneIsLost) {
  sim::Sim machine{"C:\\W\\A", "C:\\W\\B\\TYPE"};
  for (int i = 1; i <= 150; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "C:\\W\\A\\TYPE%03d", i);
    machine.Dir(name);
  }
  machine.Cwd("C:\\W").Keys(std::string(151, 'C'));
  scripted_console::ChooseSearchPlan(SearchPlan::kNearestFirst);
  const sim::RunResult run = machine.Run("TYPE /A");
  std::vector<std::string> offered;
  for (size_t at = run.output.find("C:\\W\\"); at != std::string::npos;
       at = run.output.find("C:\\W\\", at + 1)) {
    offered.push_back(run.output.substr(at, run.output.find('>', at) - at));
  }
  ASSERT_EQ(offered.size(), 151u);
  // Past the room, as met: the 101st to the 150th, then the exact one, then
  // the hundred that waited.
  EXPECT_EQ(offered[0], "C:\\W\\A\\TYPE101");
  EXPECT_EQ(offered[49], "C:\\W\\A\\TYPE150");
  EXPECT_EQ(offered[50], "C:\\W\\B\\TYPE");
  EXPECT_EQ(offered[51], "C:\\W\\A\\TYPE001");
  EXPECT_EQ(offered[150], "C:\\W\\A\\TYPE100");
  std::sort(offered.begin(), offered.end());
  EXPECT_EQ(std::unique(offered.begin(), offered.end()), offered.end()) << "each once";
}

}  // namespace
