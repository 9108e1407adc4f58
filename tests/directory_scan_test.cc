// The directory scan: which names fit, which entries count, and what a match
// does in each mode.
#include "core/search/directory_scan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/record/search_state.h"
#include "core/seam/dos_codes.h"
#include "memory_storage.h"
#include "sim_fixture.h"

namespace {

struct MatchCase {
  const char* pattern;
  bool anywhere;
  const char* name;
  bool fits;
};

class MatchNameTable : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchNameTable, Answers) {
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
                    MatchCase{"doc", false, "DOC", false}),   // byte for byte
    [](const testing::TestParamInfo<MatchCase>& info) {
      // "DOC_FitsAnywhereIn_MYDOCS": letters and digits as they are, "?" as
      // "_", any other byte by its code.
      auto word = [](const char* text) {
        std::string out;
        for (const char* p = text; *p != '\0'; ++p) {
          const unsigned char c = static_cast<unsigned char>(*p);
          if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
          } else if (c == '?') {
            out += '_';
          } else {
            char code[4];
            std::snprintf(code, sizeof code, "x%02X", c);
            out += code;
          }
        }
        return out;
      };
      const MatchCase& c = info.param;
      return word(c.pattern) + (c.fits ? "_Fits" : "_Misses") + (c.anywhere ? "AnywhereIn_" : "_") +
             word(c.name);
    });

// A subdirectory is an entry with the directory bit: read-only, archive and
// the unused bits do not hide it; hidden and system entries stay out, and a
// file is never one. Each case is the only entry that fits, in a directory
// next to the current one, and also below one that carries the same bits,
// so that the walk must go through it.
struct AttributeCase {
  const char* name;
  uint8_t attribute;
  bool found;
};

std::string AttributeCaseName(const testing::TestParamInfo<AttributeCase>& info) {
  return info.param.name;
}

class SubdirectoryAttributes : public testing::TestWithParam<AttributeCase> {};

TEST_P(SubdirectoryAttributes, DecideWhetherItIsSeen) {
  const AttributeCase& c = GetParam();
  {
    sim::Sim machine{"C:\\WORK"};
    if ((c.attribute & dos::kDirectory) != 0) {
      machine.Dir("C:\\DOCS", c.attribute);
    } else {
      machine.File("C:\\DOCS", c.attribute);
    }
    machine.Cwd("C:\\WORK");
    EXPECT_EQ(machine.Run("DOC").where, c.found ? "C:\\DOCS" : "C:\\WORK") << "quick look";
  }
  if ((c.attribute & dos::kDirectory) != 0) {
    sim::Sim machine{"C:\\WORK"};
    machine.Dir("C:\\BOX", c.attribute).Dir("C:\\BOX\\DEEP").Dir("C:\\BOX\\DEEP\\DOCS");
    machine.Cwd("C:\\WORK");
    EXPECT_EQ(machine.Run("DOCS").where, c.found ? "C:\\BOX\\DEEP\\DOCS" : "C:\\WORK")
        << "walk below it";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bits, SubdirectoryAttributes,
    testing::Values(AttributeCase{"plain", dos::kDirectory, true},
                    AttributeCase{"read_only", dos::kDirectory | dos::kReadOnly, true},
                    AttributeCase{"archive", dos::kDirectory | dos::kArchive, true},
                    AttributeCase{"read_only_and_archive",
                                  dos::kDirectory | dos::kArchive | dos::kReadOnly, true},
                    AttributeCase{"unused_bits", dos::kDirectory | 64 | 128, true},
                    AttributeCase{"hidden", dos::kDirectory | dos::kHidden, false},
                    AttributeCase{"system", dos::kDirectory | dos::kSystem, false},
                    AttributeCase{"archive_and_hidden",
                                  dos::kDirectory | dos::kArchive | dos::kHidden, false},
                    AttributeCase{"a_file", dos::kArchive, false}),
    AttributeCaseName);

// The walk queues every subdirectory but "." and ".." as the scan sees it:
// in listing order, each below the directory listed, and the platform is
// told each one.
TEST(ScanDirectory, CountsDotsAndQueuesEveryOtherSubdirectory) {
  sim::Sim again{"C:\\WORK", "C:\\WORK\\ONE", "C:\\WORK\\TWO"};
  again.File("C:\\WORK\\NOTE.TXT").Dir("C:\\WORK\\RO", 17).Dir("C:\\WORK\\HID", 18);
  Assign(state.pattern, "ZZZ");
  Assign(state.root, "C:\\WORK\\");
  Assign(state.mask, "????????.???");
  Assign(state.dirPrefix, "C:\\WORK\\");
  state.driveIndex = 3;
  state.driveTable[3] = 3;
  ClearQueue(state.dirQueue);
  AppendEntry(state.dirQueue, reinterpret_cast<const uint8_t*>("WORK"), 4, nullptr, 0, false);
  ASSERT_TRUE(TakeEntry(state.dirQueue));
  state.queueNames = true;
  ScanDirectory();
  EXPECT_EQ(state.nameCount, 5);
  EXPECT_EQ(memory_storage::Queued(),
            (std::vector<std::string>{"C:\\WORK\\ONE", "C:\\WORK\\TWO", "C:\\WORK\\RO"}));
  std::vector<std::string> queued;
  Text entry;
  while (TakeEntry(state.dirQueue, entry)) {
    queued.emplace_back(reinterpret_cast<char*>(entry.bytes), entry.length);
  }
  EXPECT_EQ(queued, (std::vector<std::string>{"WORK\\ONE", "WORK\\TWO", "WORK\\RO"}));
}

// The dots are names like any other: ".?" fits both, "." is the start
// directory itself and is passed over, ".." is entered.
TEST(ScanDirectory, DotsAreMatchesToo) {
  sim::Sim machine{"C:\\UTIL", "C:\\UTIL\\SUB"};
  machine.Cwd("C:\\UTIL\\SUB");
  EXPECT_EQ(machine.Run(".?").where, "C:\\UTIL");
}

// However many siblings a directory has, each is seen: the last of them,
// and a directory below the last, whatever stands before them. The name is
// looked for anywhere, so the quick look (which wants it at the start)
// passes and the walk of C decides.
TEST(ScanDirectory, SeesEverySubdirectoryOfALargeDirectory) {
  struct Case {
    int before;        // subdirectories listed before the target
    const char* tail;  // what is typed
    const char* where;
  };
  for (const Case& c : {Case{399, "*ARGET", "C:\\TARGET"}, Case{400, "*ARGET", "C:\\TARGET"},
                        Case{449, "*ARGET", "C:\\TARGET"}, Case{2000, "*ARGET", "C:\\TARGET"},
                        Case{449, "*ELOW", "C:\\TARGET\\BELOW"}}) {
    sim::Sim machine;
    for (int i = 1; i <= c.before; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "C:\\S%04d", i);
      machine.Dir(name);
    }
    machine.Dir("C:\\TARGET\\BELOW");
    sim::RunResult run = machine.Run(c.tail);
    EXPECT_EQ(run.where, c.where) << c.before << " before, " << c.tail;
  }
}

TEST(ScanDirectory, FilesDoNotCount) {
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

// The offered paths are kept as far as their pool allows, and a path is
// offered only once it is kept: when no more fit, the offers end as after
// the last one, and the run ends where it began with answers left over.
TEST(TakeMatch, OffersEndWhenNoMorePathsCanBeKept) {
  struct Case {
    uint32_t pool;  // bytes; 0 for all of them
    const char* offers;
  };
  // Each path costs its length and its length's own bytes.
  const uint32_t start = kStackLengthBytes + 7;  // C:\UTIL
  const uint32_t doc = kStackLengthBytes + 7;    // C:\DOC1
  for (const Case& c : {Case{start, ""}, Case{start + doc, "C:\\DOC1> \r\n"},
                        Case{start + 2 * doc + doc - 1, "C:\\DOC1> \r\nC:\\DOC2> \r\n"},
                        Case{0, "C:\\DOC1> \r\nC:\\DOC2> \r\nC:\\DOC3> \r\n"}}) {
    sim::Sim machine{"C:\\DOC1", "C:\\DOC2", "C:\\DOC3", "C:\\UTIL"};
    machine.Cwd("C:\\UTIL").Stdin("cccccc");
    state.offeredPaths.limit = c.pool;
    sim::RunResult run = machine.Run("DOC /A");
    EXPECT_EQ(sim::Printable(run.output),
              sim::Printable(" \r\nMultiple Directory Search\r\n"
                             "Press `C' to continue search, any other key to end\r\n \r\n" +
                             std::string(c.offers)))
        << c.pool;
    EXPECT_EQ(run.where, "C:\\UTIL") << c.pool;
    EXPECT_EQ(run.ending, scripted_console::Ending::kEndProgram) << c.pool;
  }
}

// The offered paths' pool: a text longer than 255 bytes (a host path) keeps
// its whole length, so it is told from a shorter one of the same start.
TEST(OfferedPaths, TellLongPathsFromShortOnes) {
  sim::ResetAll();
  Text longPath;
  Text shortPath;
  Fill(longPath, 'A', 300);
  Fill(shortPath, 'A', 300 - 256);
  ClearStack(state.offeredPaths);
  ASSERT_TRUE(PushText(state.offeredPaths, longPath));
  EXPECT_TRUE(StackHolds(state.offeredPaths, longPath));
  EXPECT_FALSE(StackHolds(state.offeredPaths, shortPath));
  ASSERT_TRUE(PushText(state.offeredPaths, shortPath));
  EXPECT_TRUE(StackHolds(state.offeredPaths, shortPath));
  EXPECT_EQ(state.offeredPaths.count, 2u);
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
