// The terminal as q's keyboard, through a pseudo-terminal: Esc before and
// during the walk, one-key answers to an offer, function keys, breaks and
// Ctrl-Z, and the terminal's mode after each.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "q_process.h"
#include "temp_tree.h"
#include "two_drive_launch.h"

namespace {

using q_process::Launch;
using q_process::QProcess;

// The /A banner with the host's answers, and with the DOS program's
// (Q_ORDER=dos), whose stopped walk also writes a line of its own.
const std::string kBanner =
    " \nMultiple Directory Search\nc: next   Enter or y: go there   Esc or q: stay\n \n";
const std::string kDosBanner =
    " \nMultiple Directory Search\nPress `C' to continue search, any other key to end\n \n";
const std::string kDosAborted = "Directory Search Aborted\n";

// DEEPDOC is found only by the walk, two levels below C's root; q starts in
// C:\UTIL. Below C a chain of sixteen directories named slow is slow to
// read where a test loads slow_directories.cc: a walk for nothing then
// outlasts the half second after which the live count shows.
class Terminal : public testing::Test {
 protected:
  Terminal()
      : tree_({{'d', "c"},
               {'d', "c/util"},
               {'d', "c/a"},
               {'d', "c/a/b"},
               {'d', "c/a/b/deepdoc"},
               {'d', "c/a/b/deepdoc/x"},
               {'d', "d"}}) {
    std::string chain = "c";
    for (int level = 1; level <= 16; ++level) {
      tree_.Add({'d', chain += "/slow" + std::to_string(level)});
    }
  }

  Launch Q(std::vector<std::string> arguments) const {
    return two_drive::Launch(tree_, std::move(arguments), "c/util");
  }
  std::string HandOffFile() const { return two_drive::HandOffFile(tree_); }
  std::string EndedIn() const { return two_drive::EndedIn(tree_); }
  // The offer of the one match, named by its host path.
  std::string Offer() const { return tree_.Path("c/a/b/deepdoc") + ">"; }

  temp_tree::TempTree tree_;
};

// A stopped walk says so once, on standard error; the DOS program's ways
// write its own line on standard output too.
TEST_F(Terminal, AnEscTypedBeforeTheWalkAbortsItBehindOtherKeysAndNoOtherKeyDoes) {
  struct Case {
    const char* name;
    const char* typed;
    bool aborted;
    const char* givenBack;  // to the shell: what was typed and not used
    bool dos = false;
  };
  const Case cases[] = {
      {"nothing", "", false, ""},
      {"Esc", "\x1b", true, ""},
      {"Esc twice", "\x1b\x1b", true, "\x1b"},
      {"F1", "\x1bOP", false, "\x1bOP"},
      {"an Esc behind F1", "\x1bOP\x1b", true, "\x1bOP"},
      {"an Esc behind a letter", "x\x1b", true, "x"},
      {"Alt-X", "\x1bx", false, "\x1bx"},
      {"cursor up", "\x1b[A", false, "\x1b[A"},
      // Typed before q made the terminal raw, Enter came through as LF.
      {"a command typed ahead", "cd /tmp\r", false, "cd /tmp\n"},
      {"Esc, the DOS program's ways", "\x1b", true, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch = Q({"nowhere"});
    launch.typedBefore = c.typed;
    if (c.dos) launch.environment["Q_ORDER"] = "dos";
    QProcess q(launch);
    const q_process::Ending ending = q.Wait();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, 1);  // found nowhere, or stopped
    EXPECT_EQ(q.out(), c.aborted && c.dos ? kDosAborted : "");
    EXPECT_EQ(q.err(), c.aborted ? "q: search stopped\n" : "q: no directory found for nowhere\n");
    auto handOff = q_process::ReadHandOff(HandOffFile());
    ASSERT_TRUE(handOff);
    EXPECT_EQ(handOff->hostPath, tree_.Path("c/util"));
    EXPECT_EQ(handOff->typedAhead, c.givenBack);
    EXPECT_TRUE(q_process::SameMode(q.TerminalMode(), q.InitialMode()));
  }
}

// Asked to (bash's function cannot put text into its next line), q gives
// the keys back to the terminal itself, and the hand-off keeps none of them.
TEST_F(Terminal, KeysGivenBackToTheTerminalAreNotHandedOverToo) {
  std::ifstream setting("/proc/sys/dev/tty/legacy_tiocsti");
  int allowed = 1;  // older kernels have no such setting, and allow it
  if (setting >> allowed && allowed == 0) GTEST_SKIP() << "this kernel takes no keys back";
  Launch launch = Q({"nowhere"});
  launch.typedBefore = "ls\r";
  launch.environment["Q_TYPEAHEAD"] = "terminal";
  QProcess q(launch);
  EXPECT_EQ(q.Wait().code, 1);
  auto handOff = q_process::ReadHandOff(HandOffFile());
  ASSERT_TRUE(handOff);
  EXPECT_EQ(handOff->typedAhead, "");
}

// A Linux user's answers: c or n goes on, Enter or y enters, Esc, q or
// Ctrl-D stays (status 1), any other key is no answer yet. With the DOS
// program's ways C goes on and any other key enters.
TEST_F(Terminal, OneKeyAnswersAnOfferWithoutEcho) {
  struct Case {
    const char* name;
    const char* answer;
    int status;
    const char* ends;  // "" the shell stays where it was
    const char* out;   // after the offer
    bool dos = false;
  };
  const Case cases[] = {
      {"c goes on past the only match", "c", 1, "c/util", " \n"},
      {"C goes on", "C", 1, "c/util", " \n"},
      {"n goes on", "n", 1, "c/util", " \n"},
      {"c, then Esc during the walk", "c\x1b", 1, "c/util", " \n"},
      {"Enter enters", "\r", 0, "c/a/b/deepdoc", " \n"},
      {"y enters", "y", 0, "c/a/b/deepdoc", " \n"},
      {"Y enters", "Y", 0, "c/a/b/deepdoc", " \n"},
      {"Esc stays", "\x1b", 1, "", "\n"},
      {"q stays", "q", 1, "", "\n"},
      {"Ctrl-D stays", "\x04", 1, "", "\n"},
      {"Ctrl-C cancels", "\x03", 130, "", "\n"},
      {"x is no answer, Enter then enters", "x\r", 0, "c/a/b/deepdoc", " \n"},
      {"F1 is no answer, q then stays", "\x1bOPq", 1, "", "\n"},
      {"Alt-C is no C, y then enters",
       "\x1b"
       "cy",
       0, "c/a/b/deepdoc", " \n"},
      {"DOS: C goes on", "C", 1, "c/util", " \n", true},
      {"DOS: c, then Esc during the walk", "c\x1b", 1, "c/util", " \nDirectory Search Aborted\n", true},
      {"DOS: x enters", "x", 0, "c/a/b/deepdoc", " \n", true},
      {"DOS: Esc enters", "\x1b", 0, "c/a/b/deepdoc", " \n", true},
      {"DOS: q enters", "q", 0, "c/a/b/deepdoc", " \n", true},
      {"DOS: F1 is no C", "\x1bOP", 0, "c/a/b/deepdoc", " \n", true},
      {"DOS: Ctrl-C cancels", "\x03", 130, "", "\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch = Q({"deep", "/a"});
    if (c.dos) launch.environment["Q_ORDER"] = "dos";
    QProcess q(launch);
    ASSERT_TRUE(q.WaitForOutput(Offer())) << q.out();
    // Typed once q waits for the key: Ctrl-C typed before would be a break.
    ASSERT_TRUE(q.WaitForLocalModes(ISIG, 0));
    q.Type(c.answer);
    const q_process::Ending ending = q.Wait();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, c.status);
    EXPECT_EQ(q.out(), (c.dos ? kDosBanner : kBanner) + Offer() + c.out);
    EXPECT_EQ(EndedIn(), c.ends[0] == 0 ? "" : tree_.Path(c.ends));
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
    bool exits;  // with code 130, as a command that Ctrl-C ended; else ends by the signal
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
    ASSERT_TRUE(q.WaitForOutput(Offer())) << q.out();
    if (c.typed != nullptr) {
      q.Type(c.typed);
    } else {
      q.Signal(c.signal);
    }
    const q_process::Ending ending = q.Wait();
    EXPECT_EQ(ending.exited, c.exits);
    if (c.exits) {
      EXPECT_EQ(ending.code, 130);
    } else {
      EXPECT_EQ(ending.signal, c.signal);
    }
    EXPECT_EQ(q.out(), kBanner + Offer());
    // The drive change came before the break, and stays.
    auto handOff = q_process::ReadHandOff(HandOffFile());
    ASSERT_TRUE(handOff);
    EXPECT_EQ(handOff->hostPath, tree_.Path("d"));
    EXPECT_EQ(handOff->driveDirs, "C:\\UTIL;D:\\");
    EXPECT_TRUE(q_process::SameMode(q.TerminalMode(), q.InitialMode()));
  }
}

// Where a signal meets q: waiting for an answer in either raw mode (from
// the terminal, signal keys off; from standard input, signal keys on), or
// in the walk.
enum class Moment { kOfferAnsweredAtTheTerminal, kOfferAnsweredThroughAPipe, kWalk };

// SIGINT is a break: q exits 130. Any other signal that ends a process
// ends q by itself.
void ExpectEndedAsTheSignalAsks(const q_process::Ending& ending, int signal) {
  if (signal == SIGINT) {
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, 128 + SIGINT);
  } else {
    EXPECT_FALSE(ending.exited);
    EXPECT_EQ(ending.signal, signal);
  }
}

std::string SignalName(int signal) {
  return signal >= SIGRTMIN ? "RTMIN+" + std::to_string(signal - SIGRTMIN)
                            : std::string(sigabbrev_np(signal));
}

// Every signal whose default action ends a process, at each moment. In the
// walk q is held where it draws its live count, on a terminal whose output
// is stopped: the write it is blocked in holds that line and nothing has
// been handed over, so the signal comes inside the walk; the output goes on
// once it is sent. SIGINT is a break and exits 130; SIGTERM and SIGHUP end
// by their signal after handing over; SIGPIPE is ignored, so that lost
// output ends nothing. Each moment's runs go at once, one q a signal, each
// with its own hand-off file.
TEST_F(Terminal, EverySignalThatEndsQFirstPutsTheTerminalBack) {
  std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,
                              SIGBUS,  SIGFPE,    SIGUSR1, SIGSEGV, SIGUSR2, SIGALRM,
                              SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                              SIGIO,   SIGPWR,    SIGSYS};
  for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime) signals.push_back(realTime);
  const std::string kErase = "\r\x1b[K";
  for (Moment moment :
       {Moment::kOfferAnsweredAtTheTerminal, Moment::kOfferAnsweredThroughAPipe, Moment::kWalk}) {
    const char* where = moment == Moment::kWalk ? "in the walk, "
                        : moment == Moment::kOfferAnsweredAtTheTerminal
                            ? "answer from the terminal, "
                            : "answer piped, ";
    std::vector<std::unique_ptr<QProcess>> runs;
    std::vector<std::string> handOffs;
    for (int signal : signals) {
      Launch launch = moment == Moment::kWalk ? Q({"nowhere"}) : Q({"deep", "/a"});
      handOffs.push_back(tree_.Path("hand-off-" + SignalName(signal)));
      std::ofstream(handOffs.back(), std::ios::trunc);
      launch.environment["Q_CWD_FILE"] = handOffs.back();
      if (moment == Moment::kOfferAnsweredThroughAPipe) {
        launch.input = "";
        launch.inputStaysOpen = true;
      }
      if (moment == Moment::kWalk) {
        launch.environment["LD_PRELOAD"] = Q_SLOW_DIRECTORIES;
        launch.environment["TERM"] = "xterm";
        launch.errorToTerminal = true;
        launch.outputHeld = true;
      }
      runs.push_back(std::make_unique<QProcess>(launch));
    }
    for (size_t i = 0; i < signals.size(); ++i) {
      const int signal = signals[i];
      const bool isBreak = signal == SIGINT || signal == SIGTERM || signal == SIGHUP;
      SCOPED_TRACE(where + SignalName(signal));
      QProcess& q = *runs[i];
      if (moment == Moment::kWalk) {
        const std::optional<std::string> writing = q.WaitForBlockedWrite(2);
        ASSERT_TRUE(writing) << "not held in a write, or /proc hides it: " << q.err();
        ASSERT_NE(writing->find(" directories  Esc stops"), std::string::npos) << *writing;
        ASSERT_FALSE(q_process::ReadHandOff(handOffs[i]));
      } else {
        ASSERT_TRUE(q.WaitForOutput(Offer())) << q.out();
        const tcflag_t signalKeys = moment == Moment::kOfferAnsweredThroughAPipe ? ISIG : 0;
        ASSERT_TRUE(q.WaitForLocalModes(ISIG, signalKeys));
      }
      ASSERT_NE(q.TerminalSettings(), q.InitialSettings());
      q.Signal(signal);
      if (moment == Moment::kWalk) q.HoldOutput(false);
      ExpectEndedAsTheSignalAsks(q.Wait(), signal);
      EXPECT_EQ(q.TerminalSettings(), q.InitialSettings());
      // A break hands over where q stood; any other signal nothing.
      const auto handOff = q_process::ReadHandOff(handOffs[i]);
      EXPECT_EQ(handOff ? handOff->hostPath : "(none)", isBreak ? tree_.Path("c/util") : "(none)");
      // The live count's line is taken off the terminal.
      if (moment == Moment::kWalk) {
        const std::string& screen = q.screen();
        EXPECT_TRUE(screen.size() >= kErase.size() &&
                    screen.compare(screen.size() - kErase.size(), kErase.size(), kErase) == 0)
            << screen;
      }
    }
  }
}

// A signal that comes as q ends, while it writes its last line (held there
// on a terminal whose output is stopped, the hand-off written and the
// terminal back already), still ends it as the signal asks.
TEST_F(Terminal, ASignalThatComesAsQEndsStillEndsItAsTheSignalAsks) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1}) {
    SCOPED_TRACE(SignalName(signal));
    Launch launch = Q({"nowhere"});
    launch.environment["Q_PROGRESS"] = "0";
    launch.errorToTerminal = true;
    launch.outputHeld = true;
    QProcess q(launch);
    const std::optional<std::string> writing = q.WaitForBlockedWrite(2);
    ASSERT_TRUE(writing) << "not held in a write, or /proc hides it: " << q.err();
    ASSERT_EQ(*writing, "q: no directory found for nowhere\n");
    ASSERT_EQ(EndedIn(), tree_.Path("c/util"));
    q.Signal(signal);
    q.HoldOutput(false);
    ExpectEndedAsTheSignalAsks(q.Wait(), signal);
    EXPECT_EQ(EndedIn(), tree_.Path("c/util"));
    EXPECT_EQ(q.TerminalSettings(), q.InitialSettings());
  }
}

TEST_F(Terminal, CtrlZPutsTheTerminalBackUntilQGoesOn) {
  Launch launch = Q({"deep", "/a"});
  launch.input = "";
  launch.inputStaysOpen = true;
  QProcess q(launch);
  ASSERT_TRUE(q.WaitForOutput(Offer())) << q.out();
  const struct termios raw = q.TerminalMode();
  EXPECT_FALSE(q_process::SameMode(raw, q.InitialMode()));
  q.Type("\x1a");
  ASSERT_TRUE(q.WaitForStop());
  EXPECT_TRUE(q_process::SameMode(q.TerminalMode(), q.InitialMode()));
  q.Signal(SIGCONT);
  ASSERT_TRUE(q.WaitForLocalModes(ICANON | ECHO, 0));
  EXPECT_TRUE(q_process::SameMode(q.TerminalMode(), raw));
  q.WriteInput("y");
  const q_process::Ending ending = q.Wait();
  EXPECT_TRUE(ending.exited);
  EXPECT_EQ(EndedIn(), tree_.Path("c/a/b/deepdoc"));
  EXPECT_TRUE(q_process::SameMode(q.TerminalMode(), q.InitialMode()));
}

}  // namespace
