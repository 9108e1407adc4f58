// The directory scan: which names fit, which entries count, and what a match
// does in each mode.
#include "search/directory_scan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/search_state.h"
#include "sim_fixture.h"

namespace {

struct MatchCase {
  const char* pattern;
  bool anywhere;
  const char* name;
  bool fits;
};

class MatchNameTable : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchNameTable, Fits) {
  const MatchCase& c = GetParam();
  sim::ResetAll();
  Assign(state.pattern, c.pattern);
  state.anywhere = c.anywhere;
  Assign(state.entryName, c.name);
  EXPECT_EQ(MatchName(), c.fits) << c.pattern << (c.anywhere ? " anywhere" : "") << " vs "
                                 << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, MatchNameTable,
    testing::Values(MatchCase{"DOC", false, "DOCS", true},    // prefix
                    MatchCase{"DOC", false, "DOC", true},     //
                    MatchCase{"DOC", false, "MYDOC", false},  // not at the start
                    MatchCase{"DOC", false, "DO", false},     // name shorter
                    MatchCase{"DOC", true, "MYDOCS", true},   // anywhere
                    MatchCase{"DOC", true, "DOC", true},      //
                    MatchCase{"DOC", true, "DOXC", false},    //
                    MatchCase{"AB?", false, "AB", true},      // "?" fits none at the end
                    MatchCase{"AB?", false, "ABC", true},     //
                    MatchCase{"AB?", false, "ABCDEF", true},  // rest of the name is free
                    MatchCase{"AB?", false, "A", false},      // B is missing
                    MatchCase{"A??D", false, "A", false},     // D is missing
                    MatchCase{"A??", false, "A", true},       // only "?" beyond the end
                    MatchCase{"?OC", true, "MYDOC", false},   // "?" is positional even anywhere
                    MatchCase{"?OC", true, "DOCS", true},     //
                    MatchCase{"doc", false, "DOC", false}));  // byte for byte

// Entries of a directory in stored order; only plain subdirectories count.
TEST(ScanDirectory, OnlyPlainSubdirectoriesAreTestedAndRecorded) {
  sim::Sim machine{"C:\\WORK"};
  machine.Dir("C:\\WORK\\DOCRO", 16 | 1)
      .Dir("C:\\WORK\\DOCARC", 16 | 32)
      .File("C:\\WORK\\DOCFILE", 32)
      .Dir("C:\\WORK\\DOCHID", 16 | 2)
      .Dir("C:\\WORK\\DOCS")
      .Cwd("C:\\WORK");
  EXPECT_EQ(machine.Run("DOC").where, "C:\\WORK\\DOCS");
}

TEST(ScanDirectory, RecordsDotsFirstAndEveryOtherSubdirectory) {
  sim::Sim again{"C:\\WORK", "C:\\WORK\\ONE", "C:\\WORK\\TWO"};
  again.File("C:\\WORK\\NOTE.TXT").Dir("C:\\WORK\\RO", 17);
  state.maxEntries = 400;
  Assign(state.pattern, "ZZZ");
  Assign(state.root, "C:\\WORK\\");
  Assign(state.mask, "????????.???");
  Assign(state.dirPrefix, "C:\\WORK\\");
  state.driveIndex = 3;
  state.driveTable[3] = 3;
  ScanDirectory();
  ASSERT_EQ(state.nameCount, 4);
  const char* expected[] = {".", "..", "ONE", "TWO"};
  for (uint16_t i = 1; i <= 4; ++i) {
    Text name;
    GetEntry(state.nameList, i, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name.bytes), name.length), expected[i - 1]);
  }
}

// The dots are names like any other: ".?" fits both, "." is the start
// directory itself and is passed over, ".." is entered.
TEST(ScanDirectory, DotsAreMatchesToo) {
  sim::Sim machine{"C:\\UTIL", "C:\\UTIL\\SUB"};
  machine.Cwd("C:\\UTIL\\SUB");
  EXPECT_EQ(machine.Run(".?").where, "C:\\UTIL");
}

// 400 names a directory, counted from the first; the rest are neither
// tested nor recorded. The name is looked for anywhere, so the quick look
// (which wants it at the start) passes and the root scan of C decides.
TEST(ScanDirectory, StopsAfterTheFourHundredthName) {
  struct Case {
    int before;  // subdirectories listed before the target
    bool found;
  };
  for (const Case& c : {Case{399, true}, Case{400, false}}) {
    sim::Sim machine;
    for (int i = 1; i <= c.before; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "C:\\S%03d", i);
      machine.Dir(name);
    }
    machine.Dir("C:\\TARGET");
    sim::RunResult run = machine.Run("*ARGET");
    EXPECT_EQ(run.where, c.found ? "C:\\TARGET" : "C:\\") << c.before << " before";
  }
}

TEST(ScanDirectory, FilesDoNotCountButStillEndTheScanAtTheCap) {
  // 400 entries of which some are files: the cap counts names recorded, and
  // is tested after every entry.
  sim::Sim machine;
  for (int i = 1; i <= 500; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "C:\\F%03d", i);
    machine.File(name);
  }
  machine.Dir("C:\\TARGET");
  EXPECT_EQ(machine.Run("*ARGET").where, "C:\\TARGET");
}

// Within one listing the exact name goes first, wherever it is stored; the
// other matches keep the stored order. DOOM2 and DOOMED are stored before
// DOOM, so only the exact name's rule puts DOOM first.
TEST(ScanDirectory, TakesTheExactNameFirst) {
  struct Case {
    const char* name;
    const char* cwd;
    const char* tail;
    const char* stdinBytes;  // nullptr: no offers
    const char* where;
  };
  for (const Case& c : {
           Case{"the exact name", "C:\\GAMES", "DOOM", nullptr, "C:\\GAMES\\DOOM"},
           Case{"a shorter pattern keeps the stored order", "C:\\GAMES", "DOO", nullptr,
                "C:\\GAMES\\DOOM2"},
           Case{"a pattern with ? has no exact name", "C:\\GAMES", "DOOM?", nullptr,
                "C:\\GAMES\\DOOM2"},
           Case{"nor has one typed with *", "C:\\GAMES", "*OOM", nullptr, "C:\\GAMES\\DOOM2"},
           Case{"in the walk as in the quick look", "C:\\UTIL", "DOOM", nullptr,
                "C:\\GAMES\\DOOM"},
           Case{"the exact start directory passed over, the next in stored order",
                "C:\\GAMES\\DOOM", "DOOM", nullptr, "C:\\GAMES\\DOOM2"},
           Case{"among several components", "C:\\GAMES", "DOOM .", nullptr, "C:\\GAMES\\DOOM"},
           Case{"offered first, then the others in stored order", "C:\\GAMES", "DOOM /A", "ccx",
                "C:\\GAMES\\DOOMED"},
       }) {
    sim::Sim machine{"C:\\GAMES",       "C:\\GAMES\\DOOM2",       "C:\\GAMES\\DOOMED",
                     "C:\\GAMES\\DOOM", "C:\\GAMES\\DOOM\\WADS", "C:\\UTIL"};
    machine.Cwd(c.cwd);
    if (c.stdinBytes != nullptr) machine.Stdin(c.stdinBytes);
    sim::RunResult run = machine.Run(c.tail);
    EXPECT_EQ(run.where, c.where) << c.name;
    if (c.stdinBytes != nullptr) {
      EXPECT_NE(run.output.find("C:\\GAMES\\DOOM> \r\nC:\\GAMES\\DOOM2> \r\nC:\\GAMES\\DOOMED> "),
                std::string::npos)
          << c.name << ": " << sim::Printable(run.output);
    }
  }
}

TEST(TakeMatch, OffersEachPathOnceAndNeverTheStart) {
  // DOCSOLD is met by the quick look and again by the walk of C; the start
  // directory fits too, and is never offered.
  sim::Sim machine{"C:\\DOCS", "C:\\DOCS\\DOCSOLD", "C:\\UTIL", "C:\\UTIL\\DOCSNEW"};
  machine.Cwd("C:\\DOCS").Stdin("cccccc");
  sim::RunResult run = machine.Run("DOCS /A");
  EXPECT_EQ(sim::Printable(run.output),
            sim::Printable(" \r\nMultiple Directory Search\r\n"
                           "Press `C' to continue search, any other key to end\r\n \r\n"
                           "C:\\DOCS\\DOCSOLD> \r\nC:\\UTIL\\DOCSNEW> \r\n"));
  EXPECT_EQ(run.where, "C:\\DOCS");
}

TEST(TakeMatch, AnswersFromTheKeyboard) {
  struct Case {
    const char* name;
    std::vector<scripted_console::Key> keys;
    const char* where;
  };
  const scripted_console::Key c{'c', 46};
  const scripted_console::Key shiftC{'C', 46};
  for (const Case& k :
       {Case{"small c goes on", {c}, "C:\\DOC2"}, Case{"capital C goes on", {shiftC}, "C:\\DOC2"},
        Case{"Esc enters", {scripted_console::kEsc}, "C:\\DOC1"},
        Case{"F1 enters", {scripted_console::kF1}, "C:\\DOC1"},
        Case{"Alt-C enters", {scripted_console::kAltC}, "C:\\DOC1"},
        Case{"Ctrl-C enters", {scripted_console::kCtrlC}, "C:\\DOC1"}}) {
    sim::Sim machine{"C:\\DOC1", "C:\\DOC2", "C:\\UTIL"};
    machine.Cwd("C:\\UTIL");
    for (const auto& key : k.keys) machine.Key(key);
    machine.Key(scripted_console::Key{'x', 45});
    EXPECT_EQ(machine.Run("DOC /A").where, k.where) << k.name;
  }
}

TEST(TakeMatch, EndOfRedirectedInputEndsAtTheOffer) {
  sim::Sim machine{"C:\\DOC1", "C:\\DOC2", "C:\\UTIL"};
  machine.Cwd("C:\\UTIL").Stdin("");
  sim::RunResult run = machine.Run("DOC /A");
  EXPECT_EQ(run.where, "C:\\UTIL");
  EXPECT_EQ(run.ending, scripted_console::Ending::kEndProgram);
  EXPECT_NE(run.output.find("C:\\DOC1>"), std::string::npos);
  EXPECT_EQ(run.output.find("C:\\DOC1> "), std::string::npos) << "nothing after the key";
}

}  // namespace
