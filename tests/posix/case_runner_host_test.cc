// Runs every end-to-end case file (cases/*.case) with the program q on the
// host: each drive a temporary host directory, names made in lower case (the
// host presents them upper-cased), the start directory as the working
// directory and the other drives' through Q_DRIVE_DIRS. The exact bytes on
// standard output and where the hand-off says every drive ended must be
// what the case says, read as the host writes it: lines end in LF, and an
// offer names its host directory. q searches as DOS does there (Q_ORDER=dos).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "case_file.h"
#include "core/seam/switch_words.h"
#include "host_case.h"
#include "host_texts.h"
#include "q_process.h"
#include "temp_tree.h"

namespace {

using host_case::HostRelative;
using host_case::LaunchIn;
using host_case::Words;

class HostCaseRun : public testing::TestWithParam<std::string> {};

TEST_P(HostCaseRun, WritesAndLeavesWhatTheCaseSays) {
  cases::Case c;
  std::string error;
  ASSERT_TRUE(cases::Load(GetParam(), c, error)) << error;

  temp_tree::TempTree tree;
  const std::string handOff = tree.Path("hand-off");
  q_process::Launch launch = LaunchIn(c, tree, Words(c.tail), handOff);
  launch.input = c.stdinBytes;
  launch.typedBefore = c.keyboard;
  q_process::QProcess q(launch);
  const q_process::Ending ending = q.Wait();

  if (!c.hostEnd.empty()) c.end = c.hostEnd;
  EXPECT_TRUE(ending.exited);
  EXPECT_EQ(ending.code, c.hostStatus);
  EXPECT_EQ(q.out(), host_case::HostOutput(c.out, tree));
  // A run that ends short says why, in one line.
  if (c.hostStatus == 0) {
    EXPECT_EQ(q.err(), "");
  } else {
    EXPECT_EQ(q.err().rfind("q: ", 0), 0u) << q.err();
    EXPECT_EQ(q.err().find('\n'), q.err().size() - 1) << q.err();
  }
  std::ifstream file(handOff, std::ios::binary);
  std::string hostPath, dirs;
  ASSERT_TRUE(std::getline(file, hostPath, '\0')) << "no hand-off";
  ASSERT_TRUE(std::getline(file, dirs, '\0'));
  EXPECT_EQ(hostPath, tree.Path(HostRelative(c.end)));
  std::map<char, std::string> ended;
  for (const host_texts::DriveDir& dir : host_texts::ParseDriveDirs(dirs)) {
    const char letter = static_cast<char>('A' + dir.drive - 1);
    ended[letter] = std::string(1, letter) + ":\\" + dir.path;
  }
  EXPECT_EQ(ended, c.ExpectedDirs());
}

std::string CaseName(const testing::TestParamInfo<std::string>& info) {
  return cases::TestNameOf(info.param);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostCaseRun, testing::ValuesIn(cases::CaseRuns(Q_CASES_DIR)),
                         CaseName);

// A case's words up to its /A, which --list gives itself.
std::vector<std::string> Pattern(const cases::Case& c) {
  std::vector<std::string> words;
  for (const std::string& word : Words(c.tail)) {
    const std::string upper = host_texts::CommandTail({word});
    if (upper == kAllMatchesSwitch || upper == kAllMatchesWord) break;
    words.push_back(word);
  }
  return words;
}

// The runs whose tail has something to list.
std::vector<std::string> ListableRuns() {
  std::vector<std::string> runs;
  for (const std::string& run : cases::CaseRuns(Q_CASES_DIR)) {
    cases::Case c;
    std::string error;
    if (cases::Load(run, c, error) && !Pattern(c).empty()) runs.push_back(run);
  }
  return runs;
}

// The lines of `text` that end with `end`, without it.
std::vector<std::string> LinesEndingWith(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0) {
      lines.push_back(line.substr(0, line.size() - end.size()));
    }
  }
  return lines;
}

class HostCaseList : public testing::TestWithParam<std::string> {};

// q --list writes what q /A offers, in the same order, over every case's
// tree and pattern: /A's offers, each answered C, against the list. Where
// /A enters one directory instead of offering (several components) and so
// goes where it was asked, the list is that directory. The list changes nothing: the hand-off file stays
// empty.
TEST_P(HostCaseList, ListsWhatSlashAOffersInItsOrder) {
  cases::Case c;
  std::string error;
  ASSERT_TRUE(cases::Load(GetParam(), c, error)) << error;
  std::vector<std::string> words = Pattern(c);

  temp_tree::TempTree tree;
  const std::string handOff = tree.Path("hand-off");
  std::vector<std::string> offering = words;
  offering.push_back("/A");
  std::vector<std::string> listing = words;
  listing.insert(listing.begin(), "--list");
  q_process::Launch launch = LaunchIn(c, tree, offering, handOff);
  // In the order the cases hold every build to, and in the host's own.
  for (const char* order : {"dos", "near"}) {
    SCOPED_TRACE(order);
    launch.environment["Q_ORDER"] = order;
    std::ofstream(handOff, std::ios::trunc);
    launch.arguments = offering;
    launch.input = std::string(1000, 'C');
    q_process::QProcess offers(launch);
    const bool wentThere = offers.Wait().code == 0;
    std::vector<std::string> expected = LinesEndingWith(offers.out(), "> ");
    const std::optional<q_process::HandOff> ended = q_process::ReadHandOff(handOff);
    ASSERT_TRUE(ended);
    if (expected.empty() && wentThere && ended->hostPath != launch.directory) {
      expected.push_back(ended->hostPath);
    }

    std::ofstream(handOff, std::ios::trunc);
    launch.arguments = listing;
    launch.input.reset();
    q_process::QProcess list(launch);
    const q_process::Ending ending = list.Wait();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, expected.empty() ? 1 : 0);
    EXPECT_EQ(LinesEndingWith(list.out(), ""), expected);
    EXPECT_EQ(list.err(), "");
    std::ifstream file(handOff, std::ios::binary);
    EXPECT_EQ(file.peek(), EOF) << "the list wrote a hand-off";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostCaseList, testing::ValuesIn(ListableRuns()), CaseName);

}  // namespace
