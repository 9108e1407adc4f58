// The search plan: the order of the places, the walk, Esc, the queue's
// limits, and drives that cannot be read; then the nearest-first plan (the
// host's), each of its cases run drive by drive too.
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

// A miss lists every place once per phase, in the plan's order.
TEST(SearchPlan, VisitsThePlacesInOrder) {
  struct Case {
    const char* name;
    const char* tail;
    Listing listed;
  };
  const Listing walkC = {"C:\\", "C:\\UTIL", "C:\\UTIL\\SUB"};
  const Listing walkD = {"D:\\", "D:\\GAMES"};
  const Listing walkE = {"E:\\"};
  auto then = [](Listing quick, std::initializer_list<Listing> walks) {
    for (const Listing& walk : walks) quick.insert(quick.end(), walk.begin(), walk.end());
    return quick;
  };
  for (const Case& c : {
           Case{"current, parent, root, other drives' roots; then every drive walked", "ZZZ",
                then({"C:\\UTIL\\SUB", "C:\\UTIL", "C:\\", "D:\\", "E:\\"}, {walkC, walkD, walkE})},
           // After D: the relative places are D's, C is still the start drive
           // passed over, and D's root comes again as its own slot. The walk
           // begins with D, then C and E; D is not walked twice. (It used to
           // begin with C, as with no prefix.)
           Case{"a drive prefix moves the relative places and walks its drive first", "D:ZZZ",
                then({"D:\\GAMES", "D:\\", "D:\\", "D:\\", "E:\\"}, {walkD, walkC, walkE})},
           Case{"the last drive named is walked first too", "E:ZZZ",
                then({"E:\\", "E:\\", "D:\\", "E:\\"}, {walkE, walkC, walkD})},
           // A has no drive slot: only the relative places and a prefix reach it.
           Case{
               "a floppy named is walked first, though never otherwise", "A:ZZZ",
               then({"A:\\", "A:\\", "D:\\", "E:\\"}, {{"A:\\", "A:\\FLOP"}, walkC, walkD, walkE})},
       }) {
    sim::Sim machine{"A:\\FLOP", "C:\\UTIL", "C:\\UTIL\\SUB", "D:\\GAMES"};
    machine.Drives("ACDE").Cwd("D:\\GAMES").Cwd("C:\\UTIL\\SUB");
    sim::RunResult run = machine.Run(c.tail);
    EXPECT_EQ(run.listed, c.listed) << c.name;
    EXPECT_EQ(run.output, "") << c.name;
  }
}

TEST(SearchPlan, AtARootTheParentIsNoPlace) {
  sim::Sim machine{"C:\\UTIL"};
  sim::RunResult run = machine.Run("ZZZ");
  EXPECT_EQ(run.listed, (Listing{"C:\\", "C:\\", "C:\\", "C:\\UTIL"}));
}

// Which match wins: the nearest place first, the walk drive by drive.
TEST(SearchPlan, FirstMatchInPlanOrderIsEntered) {
  struct Case {
    const char* name;
    std::vector<const char*> tree;
    const char* cwd;
    const char* tail;
    const char* where;
  };
  for (const Case& c : {
           Case{"current directory before the parent",
                {"C:\\UTIL", "C:\\UTIL\\DOCS", "C:\\DOCS"},
                "C:\\UTIL",
                "DOC",
                "C:\\UTIL\\DOCS"},
           Case{"a name held anywhere is found nearby before the walk",
                {"C:\\AAA", "C:\\AAA\\XDOCX", "C:\\UTIL", "C:\\UTIL\\MYDOC"},
                "C:\\UTIL",
                "*DOC",
                "C:\\UTIL\\MYDOC"},
           Case{"the walk goes level by level",
                {"C:\\A", "C:\\A\\B", "C:\\A\\B\\TARGET1", "C:\\Z", "C:\\Z\\TARGET2"},
                "C:\\",
                "TARGET",
                "C:\\Z\\TARGET2"},
           Case{"drives before the start drive are walked first",
                {"C:\\A", "C:\\A\\B", "C:\\A\\B\\TARGETC", "D:\\X", "D:\\X\\TARGETD"},
                "D:\\",
                "TARGET",
                "C:\\A\\B\\TARGETC"},
           Case{"other drives' roots before any walk",
                {"C:\\A", "C:\\A\\TARGETC", "D:\\TARGETD"},
                "C:\\A\\TARGETC",
                "TARGET",
                "D:\\TARGETD"},
           Case{"a pattern longer than eight characters",
                {"C:\\PROGRAMFILES", "C:\\PROGRAMS"},
                "C:\\",
                "PROGRAMFI",
                "C:\\PROGRAMFILES"},
       }) {
    sim::Sim machine;
    for (const char* dir : c.tree) machine.Dir(dir);
    machine.Cwd(c.cwd);
    EXPECT_EQ(machine.Run(c.tail).where, c.where) << c.name;
  }
}

// The quick look asks for an 8.3 mask built by halves; entered there, the
// run leaves that mask in the record.
TEST(SearchPlan, TheQuickLookMaskIsBuiltByHalves) {
  struct Case {
    const char* pattern;
    const char* dir;
    const char* mask;
  };
  for (const Case& c : {
           Case{"DOC", "DOCS", "DOC?????.???"},
           Case{"PROGRAMFILES", "PROGRAMFILES", "PROGRAMF.???"},
           Case{"PROJ.OLD", "PROJ.OLD", "PROJ????.OLD"},
           Case{"PROJ.O", "PROJ.OLD", "PROJ????.O??"},
           Case{"PROJ.", "PROJ.OLD", "PROJ????.???"},
           Case{"PR?J.OLD", "PROJ.OLD", "PR?J????.OLD"},
           Case{"LONGNAMES.TEXT", "LONGNAMES.TEXT", "LONGNAME.TEX"},
       }) {
    sim::Sim machine{"C:\\UTIL", std::string("C:\\UTIL\\") + c.dir};
    machine.LongNames().Cwd("C:\\UTIL");
    EXPECT_EQ(machine.Run(c.pattern).where, std::string("C:\\UTIL\\") + c.dir) << c.pattern;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(state.mask.bytes), state.mask.length),
              c.mask)
        << c.pattern;
  }
}

TEST(SearchPlan, EscBeforeTheWalkAborts) {
  sim::Sim machine{"C:\\UTIL", "C:\\UTIL\\DEEP", "C:\\UTIL\\DEEP\\TARGET"};
  machine.Cwd("C:\\UTIL").Key(scripted_console::kEsc);
  sim::RunResult run = machine.Run("TARGET");
  EXPECT_EQ(run.output, "Directory Search Aborted\r\n");
  EXPECT_EQ(run.where, "C:\\UTIL");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(machine.KeysWaiting(), 0u) << "the Esc is used up";
}

// Ctrl-C and Ctrl-Break stop the walk as Esc does; any other key waiting
// lets it go on.
TEST(SearchPlan, CtrlCAndCtrlBreakAbortAsEscDoes) {
  struct Case {
    const char* name;
    scripted_console::Key key;
    bool aborts;
  };
  for (const Case& c :
       {Case{"Esc", scripted_console::kEsc, true}, Case{"Ctrl-C", scripted_console::kCtrlC, true},
        Case{"Ctrl-Break", scripted_console::kCtrlBreak, true}, Case{"a letter", {'c', 46}, false},
        Case{"F1", scripted_console::kF1, false}}) {
    sim::Sim machine{"C:\\UTIL", "C:\\UTIL\\DEEP", "C:\\UTIL\\DEEP\\TARGET"};
    machine.Cwd("C:\\UTIL").Key(c.key);
    sim::RunResult run = machine.Run("TARGET");
    EXPECT_EQ(run.output, c.aborts ? "Directory Search Aborted\r\n" : "") << c.name;
    EXPECT_EQ(run.where, c.aborts ? "C:\\UTIL" : "C:\\UTIL\\DEEP\\TARGET") << c.name;
    EXPECT_EQ(scripted_console::NotedOutcomes().size(), c.aborts ? 1u : 0u) << c.name;
  }
}

// A key that stops the walk stops it also behind other keys, and is the
// one key used up: the others wait, in order, for the next prompt.
TEST(SearchPlan, AStopKeyBehindOtherKeysStopsTheWalkAndLeavesThem) {
  using scripted_console::Key;
  struct Case {
    const char* what;
    std::vector<Key> keys;
    bool stops;
    std::string left;
  };
  const Key a{'a', 30}, b{'b', 48}, c{'c', 46}, d{'d', 32};
  for (const Case& k : {
           Case{"Esc behind two letters", {a, b, scripted_console::kEsc, c, d}, true, "abcd"},
           Case{"Ctrl-C behind a letter", {a, scripted_console::kCtrlC, b}, true, "ab"},
           Case{"Ctrl-Break behind a letter", {a, scripted_console::kCtrlBreak, b}, true, "ab"},
           Case{"the first of two Escs",
                {a, scripted_console::kEsc, scripted_console::kEsc},
                true,
                "a\x1b"},
           Case{"letters alone", {a, b}, false, "ab"},
       }) {
    sim::Sim machine{"C:\\UTIL", "C:\\UTIL\\DEEP", "C:\\UTIL\\DEEP\\TARGET"};
    machine.Cwd("C:\\UTIL");
    for (const Key& key : k.keys) machine.Key(key);
    sim::RunResult run = machine.Run("TARGET");
    EXPECT_EQ(run.output, k.stops ? "Directory Search Aborted\r\n" : "") << k.what;
    EXPECT_EQ(run.where, k.stops ? "C:\\UTIL" : "C:\\UTIL\\DEEP\\TARGET") << k.what;
    EXPECT_EQ(scripted_console::WaitingCharacters(), k.left) << k.what;
  }
}

// Below a root, names 1 and 2 are "." and ".."; every other subdirectory of
// a wide directory joins the walk, the last as well as the first.
TEST(SearchPlan, EveryNameOfAWideDirectoryJoinsTheWalk) {
  for (int under : {1, 398, 399, 450}) {
    sim::Sim machine{"C:\\BIG"};
    for (int i = 1; i <= 450; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "C:\\BIG\\B%03d", i);
      machine.Dir(name);
    }
    char target[32];
    std::snprintf(target, sizeof target, "C:\\BIG\\B%03d\\TARGET", under);
    machine.Dir(target);
    EXPECT_EQ(machine.Run("TARGET").where, target) << under;
  }
}

// The platform is told of every directory the walk queues before the walk
// lists it, and the walk lists them in that order: what a platform that
// reads ahead is told is exactly what the walk will list next.
TEST(SearchPlan, ThePlatformIsToldEachQueuedDirectoryInTheOrderItIsListed) {
  sim::Sim machine{"C:\\A\\X", "C:\\A\\Y\\DEEP", "C:\\B", "D:\\E\\F", "C:\\UTIL"};
  machine.Dir("C:\\A\\HIDDEN", 16 | 2).Dir("C:\\B\\RO", 16 | 1).File("C:\\A\\FILE");
  machine.Cwd("C:\\UTIL");
  EXPECT_EQ(machine.Run("NOWHERE").where, "C:\\UTIL");
  EXPECT_EQ(memory_storage::Queued(),
            (Listing{"C:\\A", "C:\\B", "C:\\UTIL", "C:\\A\\X", "C:\\A\\Y", "C:\\B\\RO",
                     "C:\\A\\Y\\DEEP", "D:\\E", "D:\\E\\F"}));
  const Listing& listed = memory_storage::Listed();
  ASSERT_GE(listed.size(), 11u);
  EXPECT_EQ(Listing(listed.end() - 11, listed.end()),
            (Listing{"C:\\", "C:\\A", "C:\\B", "C:\\UTIL", "C:\\A\\X", "C:\\A\\Y", "C:\\B\\RO",
                     "C:\\A\\Y\\DEEP", "D:\\", "D:\\E", "D:\\E\\F"}))
      << "the deep search: each root, then what was queued, in order";
}

// The platform is told each directory of the walk just before it is listed,
// roots included, and nothing of the quick look: what it counts and shows
// as the walk's progress is the walk's own listing.
TEST(SearchPlan, ThePlatformIsToldEachDirectoryTheWalkListsAsItListsIt) {
  struct Case {
    const char* name;
    const char* tail;
    Listing walked;
  };
  for (const Case& c : {
           Case{"a miss walks both drives whole",
                "NOWHERE",
                {"C:\\", "C:\\A", "C:\\B", "C:\\UTIL", "C:\\A\\X", "C:\\A\\Y", "C:\\A\\Y\\DEEP",
                 "D:\\", "D:\\E", "D:\\E\\F"}},
           Case{"a match ends the walk in the directory that holds it",
                "DEEP",
                {"C:\\", "C:\\A", "C:\\B", "C:\\UTIL", "C:\\A\\X", "C:\\A\\Y"}},
           Case{"a match in the quick look walks nothing", "UTIL", {}},
       }) {
    sim::Sim machine{"C:\\A\\X", "C:\\A\\Y\\DEEP", "C:\\B", "D:\\E\\F", "C:\\UTIL"};
    machine.Cwd("C:\\A\\X");
    machine.Run(c.tail);
    const Listing& listed = memory_storage::Listed();
    EXPECT_EQ(scripted_console::WalkListings(), c.walked) << c.name;
    ASSERT_GE(listed.size(), c.walked.size()) << c.name;
    EXPECT_EQ(Listing(listed.end() - static_cast<long>(c.walked.size()), listed.end()), c.walked)
        << c.name << ": the walk's listings are the last ones made";
  }
}

TEST(SearchPlan, ADriveThatIsNotReadyIsPassedSilently) {
  sim::Sim machine{"C:\\UTIL", "E:\\X", "E:\\X\\TARGET"};
  machine.Drives("CDE").NotReady('D').Cwd("C:\\UTIL");
  sim::RunResult run = machine.Run("TARGET");
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.where, "E:\\X\\TARGET");
}

TEST(SearchPlan, AListingThatFailsHalfWayKeepsWhatItListed) {
  sim::Sim machine{"C:\\A", "C:\\B", "C:\\C", "C:\\A\\TARGETA", "C:\\C\\TARGETC"};
  machine.FailListing("C:\\", 2, 12);  // C:\C is never listed
  EXPECT_EQ(machine.Run("TARGET").where, "C:\\A\\TARGETA");
  sim::Sim other{"C:\\A", "C:\\B", "C:\\C", "C:\\C\\TARGETC"};
  other.FailListing("C:\\", 2, 12);
  EXPECT_EQ(other.Run("TARGET").where, "C:\\");
}

// A tree whose queue outgrows a small pool. Below the 5,000 waiting entries
// that the queue always keeps, that is the fatal report; beyond them the
// names that do not fit are not walked: what was queued early is still
// found, and what lies below a name queued late is not, so the run ends
// where it began, says that not every directory was searched and ends with
// errorlevel 2. With the pool the build gives it, the same tree holds no
// miss.
TEST(SearchPlan, AWalkWhoseQueueOutgrowsItsPoolFindsWhatCameEarlyOrEndsInTheReport) {
  struct Case {
    uint32_t poolBytes;  // 0: the build's own
    const char* tail;
    const char* where;
    bool fatal;
    bool missed;
  };
  const Case cases[] = {
      {27000, "TARGET", "C:\\R001\\A001\\TARGET", false, false},
      {27000, "LATE", "C:\\", false, true},
      {0, "LATE", "C:\\R014\\A398\\LATE", false, false},
      {2000, "TARGET", "C:\\", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tail) + " in a pool of " + std::to_string(c.poolBytes));
    sim::Sim machine;
    for (int i = 1; i <= 400; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "C:\\R%03d", i);
      machine.Dir(name);
    }
    for (int i = 1; i <= 14; ++i) {
      for (int k = 1; k <= 398; ++k) {
        char name[24];
        std::snprintf(name, sizeof name, "C:\\R%03d\\A%03d", i, k);
        machine.Dir(name);
      }
    }
    machine.Dir("C:\\R001\\A001\\TARGET").Dir("C:\\R014\\A398\\LATE").StdoutToFile();
    if (c.poolBytes != 0) state.dirQueue.limit = c.poolBytes;
    sim::RunResult run = machine.Run(c.tail);
    EXPECT_EQ(run.where, c.where);
    if (c.fatal) {
      EXPECT_EQ(run.output.rfind("\r\nOut of string space in module Q        at address ", 0), 0u)
          << sim::Printable(run.output);
    } else {
      EXPECT_EQ(run.output, c.missed ? "Not every directory searched: not enough memory\r\n" : "");
    }
    const auto& noted = scripted_console::NotedOutcomes();
    if (c.missed) {
      ASSERT_EQ(noted.size(), 1u);
      EXPECT_EQ(noted[0].outcome, Outcome::kNotAllSearched);
      EXPECT_EQ(noted[0].subject, c.tail);
    } else {
      EXPECT_TRUE(noted.empty());
    }
    EXPECT_EQ(run.exitCode, c.missed ? 2 : 0);
  }
}

// A directory with more names than the queue's memory can take, as a DOS
// directory of thousands may be for Q.COM: the scan still tests every name,
// so the last one is found (by the walk: "*" keeps the quick look out); past the 5,000 waiting
// entries the queue always holds, the names that do not fit are not walked, so what lies below the
// last is not found, and the run ends without the fatal report.
TEST(SearchPlan, ADirectoryLargerThanTheQueueIsWalkedAsFarAsItHolds) {
  // A miss of a walk that left directories out says so, and its errorlevel
  // is 2: "not there" is not known. A name found all the same is a hit.
  struct Case {
    const char* tail;
    const char* where;
    bool walked;  // the walk's queue filled; the places nearby queue nothing
    const char* output;
    int errorLevel;
  };
  for (const Case& c : {
           Case{"*6000", "C:\\D6000", false, "", 0},
           Case{"BELOW", "C:\\UTIL", true, "Not every directory searched: not enough memory\r\n",
                2},
           Case{"INNER", "C:\\D0001\\INNER", true, "", 0},
       }) {
    sim::Sim machine{"C:\\UTIL"};
    for (int i = 1; i <= 6000; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "C:\\D%04d", i);
      machine.Dir(name);
    }
    machine.Dir("C:\\D0001\\INNER").Dir("C:\\D6000\\BELOW").Cwd("C:\\UTIL").StdoutToFile();
    state.dirQueue.limit = 28000;
    sim::RunResult run = machine.Run(c.tail);
    EXPECT_EQ(run.output, c.output) << c.tail;
    EXPECT_EQ(run.where, c.where) << c.tail;
    EXPECT_EQ(run.exitCode, c.errorLevel) << c.tail;
    EXPECT_EQ(state.dirQueue.dropped > 0, c.walked) << c.tail;
  }
}

TEST(SearchPlan, FatalReportOnTheConsoleWaitsForAKey) {
  sim::Sim machine{"C:\\A", "C:\\B", "C:\\C"};
  machine.Keys("zy");
  state.dirQueue.limit = 8;
  sim::RunResult run = machine.Run("TARGET");
  const std::string prefix = "\r\nOut of string space in module Q        at address ";
  ASSERT_EQ(run.output.rfind(prefix, 0), 0u) << sim::Printable(run.output);
  // SSSS:OOOO, then the question; the keys typed before are thrown away and
  // one more key is waited for.
  std::string rest = run.output.substr(prefix.size());
  ASSERT_GE(rest.size(), 9u);
  EXPECT_EQ(rest[4], ':');
  EXPECT_EQ(rest.substr(9), "\r\n\r\nHit any key to return to system");
  EXPECT_EQ(run.ending, scripted_console::Ending::kWaitingForKey);
}

// The nearest-first plan (the host's): the walk widens outward from the
// current directory, components resolve inside each other, a component found
// nowhere ends the run where it began, an exact name goes first at each
// level, and "*" and "?" are read as shells read them. Each case runs drive
// by drive too, as DOS searches, to show what the plan changes.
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

namespace {

// A miss keeps the nearest name one edit from the pattern (a letter
// missing, added, changed, two neighbours swapped), two edits for a pattern
// of 8 characters or more, none for one of fewer than 3.
TEST(NearestFirstWalk, AMissKeepsTheNearestSpelling) {
  struct Case {
    const char* typed;
    const char* named;  // the directory kept, "" none
  };
  for (const Case& c : {
           Case{"HANLDERS", "C:\\W\\HANDLERS"},    // two neighbours swapped
           Case{"HNDLERS", "C:\\W\\HANDLERS"},     // a letter missing
           Case{"HANDLERSS", "C:\\W\\HANDLERS"},   // a letter added
           Case{"HANDLEZS", "C:\\W\\HANDLERS"},    // a letter changed
           Case{"HADNLRES", "C:\\W\\HANDLERS"},    // two edits, 8 characters
           Case{"TPYSE", ""},                      // two edits, 5 characters
           Case{"XANDLERZ", "C:\\W\\HANDLERS"},    // the nearer, not the fewer edits
           Case{"QB", ""},                         // too short to guess
           Case{"HAND*RSX", ""},                   // a wildcard: no spelling
       }) {
    sim::Sim machine{"C:\\W\\HANDLERS", "C:\\W\\TYPES", "C:\\W\\QA", "C:\\W\\X\\Y\\XANDLERS"};
    machine.Cwd("C:\\W");
    scripted_console::ChooseSearchPlan(SearchPlan::kNearestFirst);
    const sim::RunResult run = machine.Run(c.typed);
    EXPECT_EQ(run.where, "C:\\W") << c.typed;
    EXPECT_EQ(scripted_console::NearSpelling(), c.named) << c.typed;
  }
}

}  // namespace
