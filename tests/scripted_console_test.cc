// The scripted console: the keyboard as PeekKey and ReadKey see it,
// redirected standard input, the command tail, the console flags, and the
// program's start-up and ends as the simulated program runs them.
#include "scripted_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/record/search_state.h"
#include "core/seam/low_level.h"
#include "sim_fixture.h"

namespace {

namespace console = scripted_console;
using console::Ending;
using console::Key;
using sim::Sim;

// Text carries its own length, so the copy goes by that count and not up to a zero byte: a key
// read as one zero byte comes out as a string of length 1, not as an empty one.
std::string String(const Text& text) {
  return std::string(reinterpret_cast<const char*>(text.bytes), text.length);
}

// PeekKey's answer has three ranges: 0 for no key, the character code for a key that has one, and
// a negative number for one that has none, as -59 for F1.
struct PeekCase {
  const char* what;
  std::vector<Key> keys;
  int16_t expected;
};

TEST(ScriptedKeyboard, PeekKeyTellsTheFirstKeyAndLeavesIt) {
  const PeekCase cases[] = {
      {"nothing typed", {}, 0},
      {"a letter", {{'a', 30}}, 97},
      {"Esc", {console::kEsc}, 27},
      {"F1, a key without a character", {console::kF1}, -59},
      {"cursor up", {console::kCursorUp}, -72},
      {"Ctrl-Break reads as Ctrl-C", {console::kCtrlBreak}, 3},
      {"Ctrl-C", {console::kCtrlC}, 3},
      {"a byte above 127", {{200, 0}}, 200},
      {"a key typed before Esc hides it", {{'x', 45}, console::kEsc}, 120},
  };
  for (const PeekCase& c : cases) {
    // Peeking takes nothing away, so without the reset the keys of the case before would still
    // stand first and be the ones reported.
    console::Reset();
    for (Key key : c.keys) console::PushKey(key);
    EXPECT_EQ(PeekKey(), c.expected) << c.what;
    // The second look and the count behind it show that the first look took nothing. With x typed
    // before Esc both looks give 120 and two keys still wait.
    EXPECT_EQ(PeekKey(), c.expected) << c.what << ", asked again";
    EXPECT_EQ(console::KeysWaiting(), c.keys.size()) << c.what;
  }
}

struct ReadCase {
  const char* what;
  Key key;
  // A std::string and not a plain literal, because a key without a character is expected as one
  // zero byte, which a C string would show as empty.
  std::string expected;
};

TEST(ScriptedKeyboard, ReadKeyTakesOneKeyAsOneCharacter) {
  const ReadCase cases[] = {
      {"small c", {'c', 46}, "c"},
      {"Shift-C", {'C', 46}, "C"},
      {"Ctrl-C is an ordinary key", console::kCtrlC, "\x03"},
      {"F1", console::kF1, std::string(1, '\0')},
      {"cursor up", console::kCursorUp, std::string(1, '\0')},
      {"Alt-C", console::kAltC, std::string(1, '\0')},
      {"Ctrl-Break", console::kCtrlBreak, std::string(1, '\0')},
  };
  for (const ReadCase& c : cases) {
    console::Reset();
    console::PushKey(c.key);
    // The Esc is a marker: had ReadKey taken two keys, the peek below would give 0, and had it
    // taken none, the tested key would still be in front. Ctrl-Break is why both calls need cases:
    // it peeks as 3 but reads as a zero byte.
    console::PushKey(console::kEsc);
    ReadKey(state.answer);
    EXPECT_EQ(String(state.answer), c.expected) << c.what;
    EXPECT_EQ(PeekKey(), 27) << c.what << ": the key behind it waits";
  }
}

TEST(ScriptedKeyboard, RedirectedInputIsReadByteByByteAndItsEndEndsTheProgram) {
  console::RedirectStdin("c\x1b");
  console::PushKeys("k");  // the keyboard is not read while input is redirected
  ReadKey(state.answer);
  EXPECT_EQ(String(state.answer), "c");
  ReadKey(state.answer);
  EXPECT_EQ(String(state.answer), "\x1b");
  EXPECT_EQ(console::StdinLeft(), 0u);
  EXPECT_EQ(console::KeysWaiting(), 1u);

  // Offered a match with nothing left to read, the program ends there,
  // having entered nothing.
  Sim sim{"C:\\DOC", "C:\\DOCS"};  // two texts in double braces would be one range
  // The redirection decides how the run ends: the same tail with no call to Stdin, in the next
  // test, ends in kWaitingForKey.
  sim.Stdin("");
  const sim::RunResult run = sim.Run("DOC /A");
  EXPECT_EQ(run.ending, Ending::kEndProgram);
  EXPECT_EQ(run.exitCode, 1);
  // The 9 is the length of the expected ending, CR and LF included, and must change with it.
  // Output shorter than that would make substr throw.
  EXPECT_EQ(run.output.substr(run.output.size() - 9), "\r\nC:\\DOC>");
  EXPECT_EQ(run.where, "C:\\");
}

TEST(ScriptedKeyboard, AKeyAwaitedOnAnEmptyKeyboardEndsTheRunInsteadOfHanging) {
  Sim sim{{"C:\\DOC"}};
  const sim::RunResult run = sim.Run("DOC /A");
  EXPECT_EQ(run.ending, Ending::kWaitingForKey);
  EXPECT_EQ(run.where, "C:\\");
}

struct TailCase {
  const char* what;
  // Held as a std::string so that a case can carry a NUL; that case gives its length, 7, since a
  // bare literal would be cut after "ab".
  std::string raw;  // the bytes at offset 81h
  std::string expected;
};

// Only spaces in front are dropped; a tab there and spaces at the end stay, so "   ab Cd  "
// becomes "AB CD  ". Upper-casing touches a to z and leaves the byte E9 alone.
TEST(ScriptedCommandTail, SkipsBlanksCopiesToTheEndAndUpperCases) {
  const TailCase cases[] = {
      {"blanks around and inside", "   ab Cd  \r", "AB CD  "},
      {"a tab at the start stays", "\tab\r", "\tAB"},
      {"empty", "\r", ""},
      {"accented letters as they are", " caf\xe9\r", "CAF\xE9"},
      {"punctuation and digits", " a/b:1?*\r", "A/B:1?*"},
      {"a NUL ends it", std::string(" ab\0cd\r", 7), "AB"},
      {"what follows the CR is not read", " ab\rcd", "AB"},
      {"a tail without its CR", " ab", "AB"},
  };
  for (const TailCase& c : cases) {
    console::SetRawTail(c.raw);
    CommandTail(state.commandText);
    EXPECT_EQ(String(state.commandText), c.expected) << c.what;
  }
}

TEST(ScriptedConsole, BothHandlesAreConsoleOnlyWhenNeitherIsRedirected) {
  const struct {
    bool stdinRedirected;
    bool stdoutRedirected;
    bool expected;
  } cases[] = {
      {false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
  for (const auto& c : cases) {
    // The calls below only switch redirection on. Without the reset the third case would inherit
    // the second's redirected input and no longer test output alone.
    console::Reset();
    if (c.stdinRedirected) console::RedirectStdin("x");
    if (c.stdoutRedirected) console::RedirectStdout();
    EXPECT_EQ(BothHandlesAreConsole(), c.expected)
        << "stdin redirected " << c.stdinRedirected << ", stdout " << c.stdoutRedirected;
  }
}

// The directory tells whether the command ran: a refused version leaves the run in C:\DOS, an
// accepted one ends in C:\.
struct VersionCase {
  uint8_t major;
  // Counted in hundredths, so 2.10 is minor 10 and the 9 of the third case lies below it.
  uint8_t minor;
  Ending ending;
  const char* output;
  const char* where;
};

TEST(ScriptedStartUp, ChecksTheDosVersionBeforeTheCommandRuns) {
  const VersionCase cases[] = {
      {1, 25, Ending::kTerminated, "", "C:\\DOS"},
      {2, 0, Ending::kEndProgram, "\r\nRequires DOS 2.10 or later\r\n", "C:\\DOS"},
      {2, 9, Ending::kEndProgram, "\r\nRequires DOS 2.10 or later\r\n", "C:\\DOS"},
      {2, 10, Ending::kEndProgram, "", "C:\\"},
      {6, 22, Ending::kEndProgram, "", "C:\\"},
  };
  for (const VersionCase& c : cases) {
    Sim sim{{"C:\\DOS"}};
    sim.Cwd("C:\\DOS").Dos(c.major, c.minor);
    // No tail: the command goes up one level when it runs at all.
    const sim::RunResult run = sim.Run("");
    // The braces turn the uint8_t into an int, which the stream would otherwise print as a
    // character.
    EXPECT_EQ(run.ending, c.ending) << int{c.major} << "." << int{c.minor};
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, c.output) << int{c.major} << "." << int{c.minor};
    EXPECT_EQ(run.where, c.where) << int{c.major} << "." << int{c.minor};
  }
}

TEST(ScriptedStartUp, TheFatalReportAsksForAKeyOnlyOnTheConsole) {
  const std::string report = "\r\nOut of string space in module Q        at address 1A2B:";
  for (bool redirected : {false, true}) {
    Sim sim{{"C:\\DOS"}};
    sim.Keys("xy");
    if (redirected) sim.StdoutToFile();
    state.parts.limit = 2;  // the components of any tail overflow it
    const sim::RunResult run = sim.Run("DOS BIN");
    EXPECT_EQ(run.output.substr(0, report.size()), report) << "redirected " << redirected;
    const bool asked = run.output.find("Hit any key to return to system") != std::string::npos;
    EXPECT_EQ(asked, !redirected);
    // On the console the keys typed before are emptied away and a fresh one
    // is awaited, which a script never types.
    EXPECT_EQ(run.ending, redirected ? Ending::kEndProgram : Ending::kWaitingForKey);
    // With output redirected nothing is asked and no key is read, so both x and y are still there.
    EXPECT_EQ(sim.KeysWaiting(), redirected ? 2u : 0u);
  }
}

}  // namespace
