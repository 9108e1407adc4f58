// The command driver: tail normalisation, fast paths, the split, the banner,
// the component loop and the help screen, each run on a small machine.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/driver/command_driver.h"
#include "case_file.h"
#include "core/record/search_state.h"
#include "sim_fixture.h"

namespace {

// The help screen as the case file that every build runs holds it; its
// machine's last drive is D, as this one's. A file that cannot be read
// leaves its error in place of the screen, for every case to show.
std::string HelpScreen() {
  cases::Case c;
  std::string error;
  if (!cases::Load(std::string(Q_CASES_DIR) + "/help_screen.case", c, error)) return error;
  return c.ExpectedOutput();
}

const std::string kHelp = HelpScreen();

const std::string kAllBanner =
    " \r\nMultiple Directory Search\r\n"
    "Press `C' to continue search, any other key to end\r\n \r\n";
const std::string kNoAllBanner =
    " \r\nCannot search for ALL matches when more than one subdirectory is requested.\r\n \r\n";

// One tree for the whole table: C holds DOS with BIN, UTIL, a HELP-free
// root; D has its own current directory.
sim::Sim Machine() {
  sim::Sim machine{"C:\\DOS",        "C:\\DOS\\BIN",       "C:\\DOSBOX", "C:\\UTIL",
                   "C:\\UTIL\\DEEP", "C:\\UTIL\\DEEP\\ER", "D:\\DOS",    "D:\\GAMES"};
  return machine;
}

struct DriverCase {
  const char* name;
  std::vector<const char*> cwd;  // the last one's drive is current
  const char* tail;
  std::string output;
  const char* where;
  int errorLevel = 0;  // 1 when a component was found nowhere
};

class DriverTable : public testing::TestWithParam<DriverCase> {};

TEST_P(DriverTable, EndsWhereExpectedAndWritesExactly) {
  const DriverCase& c = GetParam();
  sim::Sim machine = Machine();
  for (const char* dir : c.cwd) machine.Cwd(dir);
  sim::RunResult run = machine.Run(c.tail);
  EXPECT_EQ(sim::Printable(run.output), sim::Printable(c.output));
  EXPECT_EQ(run.where, c.where);
  std::map<char, std::string> expected = {{'C', "C:\\"}, {'D', "D:\\"}};
  for (const char* dir : c.cwd) expected[dir[0]] = dir;
  expected[c.where[0]] = c.where;
  for (const auto& [letter, dir] : expected) EXPECT_EQ(run.dirs[letter], dir) << letter;
  EXPECT_EQ(run.ending, scripted_console::Ending::kEndProgram);
  EXPECT_EQ(run.exitCode, c.errorLevel);
}

INSTANTIATE_TEST_SUITE_P(
    FastPathsAndComponents, DriverTable,
    testing::Values(
        DriverCase{"EmptyTailGoesUp", {"C:\\UTIL\\DEEP"}, "", "", "C:\\UTIL"},
        DriverCase{"BlanksOnlyGoUp", {"C:\\UTIL\\DEEP"}, "    ", "", "C:\\UTIL"},
        DriverCase{"EmptyTailAtRootStays", {}, "", "", "C:\\"},
        DriverCase{"AllAloneIsAnEmptyTail", {"C:\\UTIL"}, "/ALL", "", "C:\\"},
        DriverCase{"ALowerCaseAloneIsAnEmptyTail", {"C:\\UTIL"}, "/a", "", "C:\\"},
        DriverCase{"OptionFirstDropsTheRest", {"C:\\UTIL"}, "/A DOS", "", "C:\\"},
        DriverCase{"DrivePrefixGoesToTheRoot", {"D:\\DOS", "C:\\DOS"}, "D:", "", "D:\\"},
        DriverCase{"DrivePrefixAtRootGoesUpThere", {"D:\\GAMES", "C:\\"}, "D:", "", "D:\\"},
        DriverCase{"SameDrivePrefixGoesToItsRoot", {"C:\\DOS"}, "C:", "", "C:\\"},
        DriverCase{"RepeatedStartIsSearchedNotEntered", {"C:\\DOS"}, "DOS", "", "C:\\DOSBOX"},
        DriverCase{"PathFromTheRoot", {"C:\\UTIL"}, "\\DOS\\BIN", "", "C:\\DOS\\BIN"},
        DriverCase{"PathFromTheRootWithoutBackslash", {"C:\\UTIL"}, "dos\\bin", "", "C:\\DOS\\BIN"},
        DriverCase{"TwoLevelsUp", {"C:\\UTIL\\DEEP\\ER"}, "..\\..", "", "C:\\UTIL"},
        DriverCase{"LoneStarGoesUp", {"C:\\UTIL\\DEEP"}, "*", "", "C:\\UTIL"},
        DriverCase{"DoubleStarIsHelp", {"C:\\UTIL"}, "**", kHelp, "C:\\UTIL"},
        DriverCase{"SlashStarIsHelp", {"C:\\UTIL"}, "/*", kHelp, "C:\\UTIL"},
        DriverCase{"BlanksSeparateComponents", {"C:\\UTIL"}, "  DOS   BIN  ", "", "C:\\DOS\\BIN"},
        DriverCase{"DotDoesNothing", {"C:\\UTIL"}, ".\\DOSB", "", "C:\\DOSBOX"},
        DriverCase{"HelpWord", {"C:\\UTIL"}, "/HELP", kHelp, "C:\\UTIL"},
        DriverCase{"QuestionMarkIsHelp", {"C:\\UTIL"}, "?", kHelp, "C:\\UTIL"},
        DriverCase{"HelpAfterTheAllBanner", {"C:\\UTIL"}, "/H /A", kAllBanner + kHelp, "C:\\UTIL"},
        DriverCase{"HelpWordAmongComponentsIsAName", {"C:\\UTIL"}, "DOS\\/H", "", "C:\\DOS", 1},
        DriverCase{"AllWithComponentsSearchesPlainly",
                   {"C:\\UTIL"},
                   "DOS\\BIN /A",
                   kNoAllBanner,
                   "C:\\DOS\\BIN"},
        DriverCase{"ComponentFoundNowhereStaysAndGoesOn",
                   {"C:\\UTIL"},
                   "NOWHERE DEEP",
                   "",
                   "C:\\UTIL\\DEEP",
                   1},
        DriverCase{
            "DotDotThenSearchFromThere", {"C:\\UTIL\\DEEP"}, ".. .. DOSB", "", "C:\\DOSBOX"}),
    [](const testing::TestParamInfo<DriverCase>& info) { return info.param.name; });

TEST(Driver, HelpWordIsTriedAsAPathFirst) {
  sim::Sim machine{"C:\\HELP", "C:\\UTIL"};
  machine.Cwd("C:\\UTIL");
  EXPECT_EQ(machine.Run("/HELP").where, "C:\\HELP");
}

TEST(Driver, HelpScreenWritesItsLongLineWhole) {
  sim::Sim machine = Machine();
  std::string output = machine.Run("/?").output;
  const std::string line =
      "Q <subdir>        changes to specified subdirectory (you can use partial names)";
  ASSERT_EQ(line.size(), 79u);
  EXPECT_NE(output.find(line + "\r\n"), std::string::npos);
}

TEST(Driver, HelpLineNamesTheLastDrive) {
  struct Case {
    const char* drives;
    const char* lineEnd;
  };
  for (const Case& c :
       {Case{"CDEFG", "C - G\r\n"}, Case{"AB", "C - \r\n"}, Case{"A", "C - \r\n"}}) {
    sim::Sim machine;
    machine.Drives(c.drives);
    machine.Cwd(std::string(1, c.drives[0]) + ":\\");
    std::string output = machine.Run("/HELP").output;
    EXPECT_NE(output.find("then drives " + std::string(c.lineEnd)), std::string::npos)
        << c.drives << ": " << sim::Printable(output);
  }
}

TEST(Driver, AllModeOffersEachMatchAfterTheBanner) {
  sim::Sim machine{"C:\\DOS", "C:\\DOSBOX", "C:\\UTIL"};
  machine.Cwd("C:\\UTIL").Stdin("cx");
  sim::RunResult run = machine.Run("DOS /A");
  EXPECT_EQ(sim::Printable(run.output),
            sim::Printable(kAllBanner + "C:\\DOS> \r\nC:\\DOSBOX> \r\n"));
  EXPECT_EQ(run.where, "C:\\DOSBOX");
}

// A trial change of a relative match must come back to where the current
// drive was. After a drive prefix that is not the start directory, which
// names another drive: going back there would leave this drive inside the
// match, so the next match would be tried from inside the previous one.
TEST(Driver, OffersAfterADrivePrefixAreTriedFromTheDrivesOwnDirectory) {
  sim::Sim machine{"C:\\UTIL", "D:\\WORK", "D:\\WORK\\GAMES", "D:\\WORK\\GAMMA"};
  machine.Cwd("D:\\WORK").Cwd("C:\\UTIL").Stdin("cx");
  sim::RunResult run = machine.Run("D:GAM /A");
  EXPECT_EQ(sim::Printable(run.output),
            sim::Printable(kAllBanner + "D:\\WORK\\GAMES> \r\nD:\\WORK\\GAMMA> \r\n"));
  EXPECT_EQ(run.where, "D:\\WORK\\GAMMA");
  EXPECT_EQ(run.dirs['C'], "C:\\UTIL");
}

TEST(Driver, PassedOverOffersLeaveTheDriveWhereItWas) {
  sim::Sim machine{"C:\\UTIL", "D:\\WORK", "D:\\WORK\\GAMES"};
  machine.Cwd("D:\\WORK").Cwd("C:\\UTIL").Stdin("cccc");
  sim::RunResult run = machine.Run("D:GAM /A");
  EXPECT_EQ(sim::Printable(run.output), sim::Printable(kAllBanner + "D:\\WORK\\GAMES> \r\n"));
  EXPECT_EQ(run.where, "D:\\WORK");
  EXPECT_EQ(run.dirs['C'], "C:\\UTIL");
}

TEST(Driver, SplitKeepsComponentsInOrder) {
  struct Case {
    const char* text;
    int16_t count;
    std::vector<std::string> parts;
  };
  for (const Case& c :
       {Case{"DOS", 0, {"DOS"}}, Case{"", 0, {""}}, Case{"\\DOS\\\\BIN\\", 2, {"DOS", "BIN"}},
        Case{"  A  B C ", 3, {"A", "B", "C"}}}) {
    sim::ResetAll();
    Assign(state.commandText, c.text);
    SplitComponents();
    EXPECT_EQ(state.partCount, c.count) << c.text;
    EXPECT_EQ(state.partLimit, c.count == 0 ? 1 : c.count) << c.text;
    for (size_t i = 0; i < c.parts.size(); ++i) {
      Text part;
      GetEntry(state.parts, static_cast<uint16_t>(i + 1), part);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(part.bytes), part.length), c.parts[i])
          << c.text << " part " << i + 1;
    }
  }
}

TEST(Driver, SplitKeepsTheFirstHundredComponents) {
  sim::ResetAll();
  std::string text;
  for (int i = 1; i <= 150; ++i) text += std::to_string(i % 10) + " ";
  Assign(state.commandText, text.c_str());
  SplitComponents();
  EXPECT_EQ(state.partCount, 100);
}

// Blanks after the tail are left out before it is tried as a path from the
// root: kept, "\DOS  " named no directory and the search went on past the
// start to C:\DOSBOX. A tab is no blank: it stays part of the name, which
// then names nothing.
TEST(Driver, BlanksAfterATypedPathAreLeftOutAndATabIsNot) {
  const struct {
    const char* start;
    const char* tail;
    const char* where;
  } cases[] = {
      {"C:\\DOS", "\\DOS  ", "C:\\DOS"},
      {"C:\\UTIL", "\\DOS  ", "C:\\DOS"},
      {"C:\\UTIL", "\\DOS\t", "C:\\UTIL"},
      {"C:\\UTIL", "\\DOS\t  ", "C:\\UTIL"},
  };
  for (const auto& c : cases) {
    sim::Sim machine = Machine();
    machine.Cwd(c.start);
    EXPECT_EQ(machine.Run(c.tail).where, c.where) << sim::Printable(c.tail) << " from " << c.start;
  }
}

// A letter that can be selected with nothing behind it (DOSBox's empty A:)
// is no usable drive: the run changes nothing, not even which drive is
// current, and says why.
TEST(Driver, ALetterWithoutADiskChangesNothing) {
  for (const char* tail : {"A:", "A:DOS", "E:", "E:\\"}) {
    sim::Sim machine = Machine();
    machine.LetterWithoutDisk('A').LetterWithoutDisk('E').Cwd("D:\\GAMES").Cwd("C:\\UTIL");
    sim::RunResult run = machine.Run(tail);
    EXPECT_EQ(run.where, "C:\\UTIL") << tail;
    EXPECT_EQ(run.dirs['D'], "D:\\GAMES") << tail;
    EXPECT_EQ(run.output, "") << tail;
    ASSERT_EQ(scripted_console::NotedOutcomes().size(), 1u) << tail;
    EXPECT_EQ(scripted_console::NotedOutcomes()[0].outcome, Outcome::kNoUsableDrive) << tail;
    EXPECT_EQ(scripted_console::NotedOutcomes()[0].subject, std::string(tail, 2)) << tail;
  }
}

// What the core notes about a run that ends short: DOS and the simulated
// machine end with errorlevel 1 for it and write nothing, the host makes its
// status of it.
struct NotedCase {
  const char* name;
  const char* tail;
  const char* keys;
  std::vector<Outcome> outcomes;
  std::vector<std::string> subjects;
};

class NotedOutcomes : public testing::TestWithParam<NotedCase> {};

TEST_P(NotedOutcomes, NameWhatWasNotReached) {
  const NotedCase& c = GetParam();
  sim::Sim machine = Machine();
  machine.Cwd("C:\\UTIL").Keys(c.keys);
  sim::RunResult run = machine.Run(c.tail);
  EXPECT_EQ(run.exitCode, c.outcomes.empty() ? 0 : 1);
  std::vector<Outcome> outcomes;
  std::vector<std::string> subjects;
  for (const scripted_console::Noted& noted : scripted_console::NotedOutcomes()) {
    outcomes.push_back(noted.outcome);
    subjects.push_back(noted.subject);
  }
  EXPECT_EQ(outcomes, c.outcomes);
  EXPECT_EQ(subjects, c.subjects);
}

INSTANTIATE_TEST_SUITE_P(
    EveryEnd, NotedOutcomes,
    testing::Values(
        NotedCase{"AHitNotesNothing", "DEEP", "", {}, {}},
        NotedCase{"APathNotesNothing", "\\DOS\\BIN", "", {}, {}},
        NotedCase{"AMissNamesTheComponent", "NOWHERE", "", {Outcome::kNotFound}, {"NOWHERE"}},
        NotedCase{"AMissNamesItAsTyped", "*wh?re", "", {Outcome::kNotFound}, {"*WH?RE"}},
        NotedCase{"EachMissedComponentIsNamed",
                  "NO DEEP NEITHER",
                  "",
                  {Outcome::kNotFound, Outcome::kNotFound},
                  {"NO", "NEITHER"}},
        NotedCase{"TheOnlyMatchBeingTheStartIsAMiss", "UTIL", "", {Outcome::kNotFound}, {"UTIL"}},
        NotedCase{"ADriveThatIsNotThere", "X:", "", {Outcome::kNoUsableDrive}, {"X:"}},
        NotedCase{"AnEscStopsTheWalk", "NOWHERE", "\x1b", {Outcome::kAborted}, {""}}),
    [](const testing::TestParamInfo<NotedCase>& info) { return std::string(info.param.name); });

}  // namespace
