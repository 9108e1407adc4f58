// The terminal as q's keyboard, through a pseudo-terminal: Esc before and
// during the walk, one-key answers to an offer, function keys, breaks and
// Ctrl-Z, and the terminal's mode after each.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "q_process.h"
#include "temp_tree.h"
#include "two_drive_launch.h"

namespace {

using q_process::Launch;
using q_process::QProcess;

const std::string kBanner =
    " \r\nMultiple Directory Search\r\nPress `C' to continue search, any other key to end\r\n \r\n";
const std::string kOffer = "C:\\A\\B\\DEEPDOC>";
const std::string kAborted = "Directory Search Aborted\r\n";

// DEEPDOC is found only by the walk, two levels below C's root; q starts in
// C:\UTIL.
class Terminal : public testing::Test {
 protected:
  Terminal()
      : tree_({{'d', "c"},
               {'d', "c/util"},
               {'d', "c/a"},
               {'d', "c/a/b"},
               {'d', "c/a/b/deepdoc"},
               {'d', "c/a/b/deepdoc/x"},
               {'d', "d"}}) {}

  Launch Q(std::vector<std::string> arguments) const {
    return two_drive::Launch(tree_, std::move(arguments), "c/util");
  }
  std::string HandOffFile() const { return two_drive::HandOffFile(tree_); }
  std::string EndedIn() const { return two_drive::EndedIn(tree_); }

  temp_tree::TempTree tree_;
};

TEST_F(Terminal, AnEscTypedBeforeTheWalkAbortsItAndNoOtherKeyDoes) {
  struct Case {
    const char* name;
    const char* typed;
    bool aborted;
  };
  const Case cases[] = {
      {"nothing", "", false},
      {"Esc", "\x1b", true},
      {"Esc twice", "\x1b\x1b", true},
      {"F1", "\x1bOP", false},
      {"F1 hides a later Esc", "\x1bOP\x1b", false},
      {"a letter hides a later Esc", "x\x1b", false},
      {"Alt-X", "\x1bx", false},
      {"cursor up", "\x1b[A", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch = Q({"nowhere"});
    launch.typedBefore = c.typed;
    QProcess q(launch);
    const q_process::Ending ending = q.Wait();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, 0);
    EXPECT_EQ(q.out(), c.aborted ? kAborted : "");
    EXPECT_EQ(EndedIn(), tree_.Path("c/util"));
    EXPECT_TRUE(q_process::SameMode(q.TerminalMode(), q.InitialMode()));
  }
}

TEST_F(Terminal, OneKeyAnswersAnOfferWithoutEcho) {
  struct Case {
    const char* name;
    const char* answer;
    bool goesOn;   // the answer is C: the walk goes on, past the only match
    bool aborted;  // an Esc typed with it stops the walk
  };
  const Case cases[] = {
      {"c", "c", true, false},
      {"C", "C", true, false},
      {"c, then Esc during the walk", "c\x1b", true, true},
      {"x", "x", false, false},
      {"Ctrl-C is a key here", "\x03", false, false},
      {"F1 is no C", "\x1bOP", false, false},
      {"Alt-C is no C",
       "\x1b"
       "c",
       false, false},
      {"Esc", "\x1b", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QProcess q(Q({"deep", "/a"}));
    ASSERT_TRUE(q.WaitForOutput(kOffer)) << q.out();
    // Typed once q waits for the key: Ctrl-C typed before would be a break.
    ASSERT_TRUE(q.WaitForLocalModes(ISIG, 0));
    q.Type(c.answer);
    const q_process::Ending ending = q.Wait();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, 0);
    EXPECT_EQ(q.out(), kBanner + kOffer + " \r\n" + (c.aborted ? kAborted : ""));
    EXPECT_EQ(EndedIn(), tree_.Path(c.goesOn ? "c/util" : "c/a/b/deepdoc"));
    EXPECT_EQ(q.screen(), "");
    EXPECT_TRUE(q_process::SameMode(q.TerminalMode(), q.InitialMode()));
  }
}

// With standard input redirected the answer comes from there, so while q
// waits the terminal is in its running mode, where Ctrl-C is a break.
TEST_F(Terminal, ABreakHandsOverTheChangesMadeAndPutsTheTerminalBack) {
  struct Case {
    const char* name;
    const char* typed;  // else the signal is sent
    int signal;
    bool exits;  // with code 0; else ends by the signal
  };
  const Case cases[] = {
      {"Ctrl-C typed", "\x03", 0, true},
      {"SIGINT", nullptr, SIGINT, true},
      {"SIGTERM", nullptr, SIGTERM, false},
      {"SIGHUP", nullptr, SIGHUP, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch = Q({"d:", "deep", "/a"});
    launch.input = "";
    launch.inputStaysOpen = true;
    QProcess q(launch);
    ASSERT_TRUE(q.WaitForOutput(kOffer)) << q.out();
    if (c.typed != nullptr) {
      q.Type(c.typed);
    } else {
      q.Signal(c.signal);
    }
    const q_process::Ending ending = q.Wait();
    EXPECT_EQ(ending.exited, c.exits);
    if (c.exits) {
      EXPECT_EQ(ending.code, 0);
    } else {
      EXPECT_EQ(ending.signal, c.signal);
    }
    EXPECT_EQ(q.out(), kBanner + kOffer);
    // The drive change came before the break, and stays.
    auto handOff = q_process::ReadHandOff(HandOffFile());
    ASSERT_TRUE(handOff);
    EXPECT_EQ(handOff->hostPath, tree_.Path("d"));
    EXPECT_EQ(handOff->driveDirs, "C:\\UTIL;D:\\");
    EXPECT_TRUE(q_process::SameMode(q.TerminalMode(), q.InitialMode()));
  }
}

TEST_F(Terminal, CtrlZPutsTheTerminalBackUntilQGoesOn) {
  Launch launch = Q({"deep", "/a"});
  launch.input = "";
  launch.inputStaysOpen = true;
  QProcess q(launch);
  ASSERT_TRUE(q.WaitForOutput(kOffer)) << q.out();
  const struct termios raw = q.TerminalMode();
  EXPECT_FALSE(q_process::SameMode(raw, q.InitialMode()));
  q.Type("\x1a");
  ASSERT_TRUE(q.WaitForStop());
  EXPECT_TRUE(q_process::SameMode(q.TerminalMode(), q.InitialMode()));
  q.Signal(SIGCONT);
  ASSERT_TRUE(q.WaitForLocalModes(ICANON | ECHO, 0));
  EXPECT_TRUE(q_process::SameMode(q.TerminalMode(), raw));
  q.WriteInput("x");
  const q_process::Ending ending = q.Wait();
  EXPECT_TRUE(ending.exited);
  EXPECT_EQ(EndedIn(), tree_.Path("c/a/b/deepdoc"));
  EXPECT_TRUE(q_process::SameMode(q.TerminalMode(), q.InitialMode()));
}

}  // namespace
