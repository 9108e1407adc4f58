// The live count on a slow walk, through a pseudo-terminal: the line comes
// once the walk has been quiet for a while, goes before an offer, before
// every later line and at every end, and never reaches a file or a pipe.
// And a listing's time limit on a directory that never opens. The disk is
// made slow, and a directory a gate, by slow_directories.cc; nothing here
// times anything.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "q_process.h"
#include "temp_tree.h"
#include "two_drive_launch.h"

namespace {

using q_process::Launch;
using q_process::QProcess;

// The line as the terminal shows it, and its erasing.
const std::regex kLine("\r[CD]: [^\r\n]* [0-9]+ directories  Esc stops\x1b\\[K");
const std::string kErase = "\r\x1b[K";

// Where the last line shown begins, or npos when none was.
size_t LastLine(const std::string& screen) {
  size_t last = std::string::npos;
  for (auto it = std::sregex_iterator(screen.begin(), screen.end(), kLine);
       it != std::sregex_iterator(); ++it) {
    last = static_cast<size_t>(it->position());
  }
  return last;
}

// True when the line was shown before `at` and erased again before it.
bool ShownAndErasedBefore(const std::string& screen, size_t at) {
  const size_t line = LastLine(screen.substr(0, at));
  return line != std::string::npos && screen.find(kErase, line + 1) < at;
}

// True when the line was shown and the terminal shows it no more.
bool ShownAndErased(const std::string& screen) {
  return ShownAndErasedBefore(screen, screen.size());
}

bool ShowsTheLine(const std::string& screen) { return LastLine(screen) != std::string::npos; }

// What comes while q waits at the gate: a key typed, else a signal sent.
struct AtTheGate {
  const char* name;
  const char* typed;
  int signal;
  int exitCode;      // -1: ended by `signal`
  const char* said;  // on the terminal, after the line
};

// A chain of twelve slow directories to walk down before the match
// DEEPDOC, and twelve more below it: each part outlasts the half second.
// At the chain's foot is a gate, shut where a run asks for it
// (slow_directories.cc), with one directory below it, so that the walk
// looks for a key and a break once more after the gate.
class LiveCount : public testing::Test {
 protected:
  LiveCount() {
    std::vector<temp_tree::Node> nodes = {{'d', "c"}, {'d', "c/util"}, {'d', "d"}};
    std::string path = "c";
    for (int level = 1; level <= 12; ++level) nodes.push_back({'d', path += "/slow" + std::to_string(level)});
    nodes.push_back({'d', path += "/deepdoc"});
    match_ = path;
    for (int level = 1; level <= 12; ++level) nodes.push_back({'d', path += "/slow" + std::to_string(level)});
    gate_ = path + "/gate";
    nodes.push_back({'d', gate_});
    nodes.push_back({'d', gate_ + "/past"});
    for (const temp_tree::Node& node : nodes) tree_.Add(node);
  }

  Launch Q(std::vector<std::string> arguments) const {
    Launch launch = two_drive::Launch(tree_, std::move(arguments), "c/util");
    launch.environment["LD_PRELOAD"] = Q_SLOW_DIRECTORIES;
    launch.environment["Q_READAHEAD"] = "0";
    launch.environment["TERM"] = "xterm";
    return launch;
  }

  std::string EndAtTheGate(const std::string& gate, const AtTheGate& c) const;

  temp_tree::TempTree tree_;
  std::string match_;
  std::string gate_;  // the gate directory, relative to the tree
};

TEST_F(LiveCount, GoesBeforeTheOfferComesBackAfterItAndGoesAtTheEnd) {
  Launch launch = Q({"deepdoc", "/a"});
  launch.outputToTerminal = true;
  QProcess q(launch);
  const std::string offer = tree_.Path(match_) + ">";
  ASSERT_TRUE(q.WaitForScreen(
      [&](const std::string& screen) { return screen.find(offer) != std::string::npos; }))
      << q.screen();
  ASSERT_TRUE(q.WaitForLocalModes(ISIG, 0));
  const size_t offered = q.screen().find(offer);
  EXPECT_TRUE(ShownAndErasedBefore(q.screen(), offered)) << q.screen();
  q.Type("c");
  const q_process::Ending ending = q.Wait();
  EXPECT_TRUE(ending.exited);
  EXPECT_EQ(ending.code, 1);
  const std::string& screen = q.screen();
  const size_t said = screen.find("q: no directory found for deepdoc");
  ASSERT_NE(said, std::string::npos) << screen;
  EXPECT_GT(LastLine(screen), offered) << "no line after the answer: " << screen;
  EXPECT_TRUE(ShownAndErasedBefore(screen, said)) << screen;
  EXPECT_EQ(LastLine(screen.substr(said)), std::string::npos) << screen;
}

// A miss over the slow tree: the line only on a terminal that can rewrite
// it, and only when it is wanted; where it shows, it is gone before the
// miss is said.
TEST_F(LiveCount, ShowsOnlyOnATerminalAndOnlyWhenWanted) {
  struct Case {
    const char* name;
    bool toTerminal;
    bool toFile;
    const char* setting;  // Q_PROGRESS
    const char* term;
    bool shown;
  };
  const Case cases[] = {
      {"standard error the terminal", true, false, nullptr, "xterm", true},
      {"standard error a file", false, true, nullptr, "xterm", false},
      {"standard error a pipe", false, false, nullptr, "xterm", false},
      {"Q_PROGRESS=0", true, false, "0", "xterm", false},
      {"a terminal that cannot rewrite a line", true, false, nullptr, "dumb", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch = Q({"nowhere"});
    launch.errorToTerminal = c.toTerminal;
    const std::string file = tree_.Path("errors");
    if (c.toFile) launch.errorTo = file;
    if (c.setting != nullptr) launch.environment["Q_PROGRESS"] = c.setting;
    launch.environment["TERM"] = c.term;
    QProcess q(launch);
    const q_process::Ending ending = q.Wait();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, 1);
    std::string err = q.err();
    if (c.toFile) {
      std::ifstream in(file, std::ios::binary);
      std::stringstream read;
      read << in.rdbuf();
      err = read.str();
    }
    const std::string said = "q: no directory found for nowhere";
    const std::string& seen = c.toTerminal ? q.screen() : err;
    const size_t at = seen.find(said);
    ASSERT_NE(at, std::string::npos) << seen;
    EXPECT_EQ(ShownAndErasedBefore(seen, at), c.shown) << seen;
    if (!c.toTerminal) {
      EXPECT_EQ(err, said + "\n");
      EXPECT_EQ(q.screen(), "");
    } else if (!c.shown) {
      EXPECT_EQ(seen.find("Esc stops"), std::string::npos) << seen;
    }
  }
}

// Runs `q nowhere` until it waits at the gate with the line shown and not
// yet erased, lets `c` come (after a stop, once q goes on again), opens the
// gate and checks how the run ended. Returns the screen.
std::string LiveCount::EndAtTheGate(const std::string& gate, const AtTheGate& c) const {
  Launch launch = Q({"nowhere"});
  launch.errorToTerminal = true;
  launch.environment["SLOW_DIRECTORIES_GATE"] = gate;
  QProcess q(launch);
  // A run that never reaches the gate has nothing more to show.
  if (!q.WaitForScreen(ShowsTheLine) || !q.WaitAtGate(gate)) {
    ADD_FAILURE() << "never waited at the gate: " << q.screen();
    return q.screen();
  }
  EXPECT_FALSE(ShownAndErased(q.screen())) << q.screen();
  if (c.typed != nullptr) {
    q.Type(c.typed);
  } else {
    q.Signal(c.signal);
  }
  if (std::string(c.name) == "Ctrl-Z") {
    if (!q.WaitForStop()) {
      ADD_FAILURE() << "never stopped: " << q.screen();
      return q.screen();
    }
    EXPECT_TRUE(q.WaitForScreen(ShownAndErased)) << "stopped: " << q.screen();
    q.Signal(SIGCONT);
  }
  q.OpenGate();
  const q_process::Ending ending = q.Wait();
  if (c.exitCode < 0) {
    EXPECT_FALSE(ending.exited);
    EXPECT_EQ(ending.signal, c.signal);
  } else {
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, c.exitCode);
  }
  return q.screen();
}

// A stop or an end from outside takes the line off the terminal first, as
// an Esc does before its line. Each comes while q waits at the gate, past
// the slow part, so the line is shown and the walk is still going; the gate
// opens once it has come (after the stop, once q goes on again). That the
// walk was still going shows in how the run ends.
TEST_F(LiveCount, GoesWhenASignalStopsOrEndsTheWalk) {
  const AtTheGate cases[] = {
      {"SIGTERM", nullptr, SIGTERM, -1, ""},
      {"SIGHUP", nullptr, SIGHUP, -1, ""},
      {"Ctrl-C", "\x03", 0, 130, ""},
      {"Ctrl-Z", "\x1a", 0, 1, "q: no directory found for nowhere\r\n"},
      {"Esc", "\x1b", 0, 1, "q: search stopped\r\n"},
  };
  const std::string gate = tree_.Path("gate");
  ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
  for (const AtTheGate& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string screen = EndAtTheGate(gate, c);
    EXPECT_TRUE(ShownAndErased(screen)) << screen;
    if (!ShownAndErased(screen)) continue;
    const size_t erased = screen.find(kErase, LastLine(screen) + 1);
    EXPECT_EQ(screen.substr(erased + kErase.size()), c.said) << screen;
  }
}

// A break that comes while the walk reads its very last directory (the gate,
// with nothing below it) ends the run as a break, without first saying that
// nothing was found: the walk did not end by itself.
TEST_F(LiveCount, ABreakDuringTheLastDirectoryEndsTheRunWithoutAMissLine) {
  ASSERT_EQ(rmdir(tree_.Path(gate_ + "/past").c_str()), 0);
  // Ctrl-C as the SIGINT it becomes, sent straight to q: a key typed into
  // the terminal reaches its line discipline a moment later, which may be
  // after the gate has opened, and the walk has no directory left in which
  // to look for it.
  const AtTheGate cases[] = {
      {"SIGTERM", nullptr, SIGTERM, -1, ""},
      {"SIGHUP", nullptr, SIGHUP, -1, ""},
      {"SIGINT", nullptr, SIGINT, 130, ""},
  };
  const std::string gate = tree_.Path("gate");
  ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
  for (const AtTheGate& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string screen = EndAtTheGate(gate, c);
    EXPECT_EQ(screen.find("no directory found"), std::string::npos) << screen;
    EXPECT_TRUE(ShownAndErased(screen)) << screen;
  }
}

// A directory that never finishes opening (a gate that nobody opens) does
// not hold the list: the time limit ends the run with what it wrote, here
// nothing, before the match inside it is read.
TEST(ListTimeLimit, HoldsAgainstADirectoryThatNeverOpens) {
  temp_tree::TempTree tree({{'d', "c"}, {'d', "c/util"}, {'d', "c/gate"},
                            {'d', "c/gate/target"}, {'d', "d"}});
  const std::string gate = tree.Path("gate");
  ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
  Launch launch = two_drive::Launch(tree, {"--list", "--time-limit", "100", "target"}, "c/util");
  launch.environment["LD_PRELOAD"] = Q_SLOW_DIRECTORIES;
  launch.environment["SLOW_DIRECTORIES_GATE"] = gate;
  launch.environment["Q_READAHEAD"] = "0";
  QProcess q(launch);
  const q_process::Ending ending = q.Wait();
  EXPECT_TRUE(ending.exited);
  EXPECT_EQ(ending.code, 1);
  EXPECT_EQ(q.out(), "");
  EXPECT_EQ(q.err(), "");
}

}  // namespace
