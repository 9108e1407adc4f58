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
#include "host_texts.h"
#include "q_process.h"
#include "temp_tree.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// "C:\DOS\BIN" -> "c/dos/bin", "C:\" -> "c".
std::string HostRelative(const std::string& dosPath) {
  std::string relative(1, static_cast<char>(dosPath[0] - 'A' + 'a'));
  for (size_t i = 2; i < dosPath.size(); ++i) {
    if (dosPath[i] == '\\') {
      if (i + 1 < dosPath.size()) relative.push_back('/');
    } else {
      relative.push_back(static_cast<char>(dosPath[i]));
    }
  }
  return Lower(relative);
}

std::vector<std::string> Words(const std::string& tail) {
  std::vector<std::string> words;
  std::istringstream in(tail);
  std::string word;
  while (std::getline(in, word, ' ')) {
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

// The case's expected lines as the host writes them.
std::string HostOutput(const cases::Case& c, const temp_tree::TempTree& tree) {
  std::string out;
  for (const std::string& line : c.out) {
    const bool offer = line.size() > 4 && line[1] == ':' && line[2] == '\\' &&
                       line.compare(line.size() - 2, 2, "> ") == 0;
    out += offer ? tree.Path(HostRelative(line.substr(0, line.size() - 2))) + "> " : line;
    out += "\n";
  }
  return out;
}

// The case's drives as host directories under `tree`, its tree made in
// them, and q launched with `arguments` from the start directory, the other
// drives' directories in Q_DRIVE_DIRS and the hand-off file `handOff`.
q_process::Launch LaunchIn(const cases::Case& c, temp_tree::TempTree& tree,
                           std::vector<std::string> arguments, const std::string& handOff) {
  std::string drives;
  for (char letter : c.drives) {
    tree.Add({'d', HostRelative(std::string(1, letter) + ":\\")});
    if (!drives.empty()) drives += ";";
    drives +=
        std::string(1, letter) + "=" + tree.Path(HostRelative(std::string(1, letter) + ":\\"));
  }
  for (const cases::TreeEntry& entry : c.tree) {
    tree.Add({entry.directory ? 'd' : 'f', HostRelative(entry.path)});
  }
  const std::map<char, std::string> start = c.StartDirs();
  std::vector<host_texts::DriveDir> others;
  for (const auto& [letter, dir] : start) {
    if (letter != c.StartDrive()) others.push_back({letter - 'A' + 1, dir.substr(3)});
  }
  tree.Add({'f', "hand-off"});  // as the shell function makes it

  q_process::Launch launch;
  launch.arguments = std::move(arguments);
  launch.directory = tree.Path(HostRelative(start.at(c.StartDrive())));
  // The cases hold every build to one order, the one DOS searches in.
  launch.environment = {{"Q_DRIVES", drives},
                        {"Q_DRIVE_DIRS", host_texts::DriveDirsText(others)},
                        {"Q_CWD_FILE", handOff},
                        {"Q_ORDER", "dos"}};
  launch.echoOff = true;
  return launch;
}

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
  EXPECT_EQ(q.out(), HostOutput(c, tree));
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
    if (upper == "/A" || upper == "/ALL") break;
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
