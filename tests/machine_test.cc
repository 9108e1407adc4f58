// The emulated DOS machine through the services the core uses (DirService,
// FindEntry) and, where the exact bytes matter, the seam call itself: get
// and change directory, select disk, find first and next with the mask rule,
// device failures as codes, and the drive probe.
#include "machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/record/search_state.h"
#include "core/seam/dos_codes.h"
#include "core/seam/low_level.h"
#include "name_mask.h"
#include "sim_fixture.h"

namespace {

using sim::DirAnswer;
using sim::FindAnswer;
using sim::Sim;

// Drives are numbered from one, so A is 1 and G is 7. In a request, 0 stands for no particular
// drive: a get then reads the current drive, and a change selects none.
constexpr int16_t kA = 1, kC = 3, kD = 4, kE = 5, kG = 7;
constexpr int16_t kPathNotFound = dos::ErrorResult(dos::kPathNotFound);
constexpr int16_t kInvalidDrive = dos::ErrorResult(dos::kInvalidDrive);
constexpr int16_t kNoMoreFiles = dos::ErrorResult(dos::kNoMoreFiles);
// Taken as it stands, without ErrorResult, unlike its neighbours. The critical error test below
// sees the same drive E answer the plain number 2.
constexpr int16_t kNotReady = dos::kDriveNotReady;
constexpr int16_t kAccessDenied = dos::ErrorResult(dos::kAccessDenied);
// As long as a DOS name field: 8 characters, a dot, 3 more and the closing NUL make 13. An answer
// that still holds these blanks shows that a failed find did not touch the name.
const std::string kBlankName(13, ' ');

// C holds DOS (with BIN and files of every kind), UTIL and an empty WORK;
// D holds GAMES; E is a drive without a medium; F is an empty drive.
Sim Office() {
  // The order of building matters, because the listings below expect entries in the order they
  // were added: BIN comes first, then README.TXT, COMMAND.COM, OLD and so on. Attributes are the
  // DOS bits: 1 read-only, 2 hidden, 4 system, 16 directory, 32 archive. COMMAND.COM with 1 | 32
  // is therefore found as 33, and OLD with 16 | 1 | 32 as 49.
  Sim sim{{"C:\\DOS", "C:\\DOS\\BIN", "C:\\UTIL", "C:\\WORK", "D:\\GAMES"}};
  sim.File("C:\\DOS\\README.TXT")
      .File("C:\\DOS\\IO.SYS", 1 | 2 | 4 | 32)
      .Dir("C:\\DOS\\SECRET", 16 | 2)
      .File("C:\\DOS\\COMMAND.COM", 1 | 32)
      .File("C:\\DOS\\KERNEL.BIN", 4)
      .Dir("C:\\DOS\\OLD", 16 | 1 | 32)
      .File("C:\\DOS\\NOEXT", 0)
      .File("C:\\DOS\\LONGNAME.EXT")
      .File("C:\\UTIL\\NOTES.TXT")
      .NotReady('E')
      .Drives("F");
  return sim;
}

struct GetCase {
  const char* what;
  // Each entry sets its own drive's directory, so the order counts: {"D:\\GAMES", "C:\\UTIL"}
  // leaves D in GAMES and C current.
  std::vector<const char*> cwds;  // the last one's drive is current
  int16_t drive;
  // Result, current drive and path, in that order. The drive is the current one even when another
  // was asked about: asking for D from C gives {0, kC, "GAMES"}. The path comes without drive
  // letter or leading backslash, so a root is the empty string.
  DirAnswer expected;
};

TEST(MachineGetCurrent, AnswersAsDosDoes) {
  const GetCase cases[] = {
      {"root of the current drive", {}, 0, {0, kC, ""}},
      {"two levels down", {"C:\\DOS\\BIN"}, 0, {0, kC, "DOS\\BIN"}},
      {"the current drive by number", {"C:\\DOS\\BIN"}, kC, {0, kC, "DOS\\BIN"}},
      {"another drive, which stays not current", {"D:\\GAMES", "C:\\UTIL"}, kD, {0, kC, "GAMES"}},
      {"a drive without a medium is not read", {}, kE, {0, kC, ""}},
      {"a drive that does not exist", {"C:\\UTIL"}, kG, {kInvalidDrive, kC, ""}},
      {"a negative drive", {}, -1, {kInvalidDrive, kC, ""}},
      {"from another current drive", {"D:\\GAMES"}, 0, {0, kD, "GAMES"}},
  };
  for (const GetCase& c : cases) {
    Sim sim = Office();
    for (const char* cwd : c.cwds) sim.Cwd(cwd);
    // Operation 1 gets the current directory. The path handed in is empty, so a path in the answer
    // comes from the machine, and a refused drive leaves it empty.
    EXPECT_EQ(sim.Request(1, c.drive, ""), c.expected) << c.what;
  }
}

struct ChangeCase {
  const char* what;
  int16_t drive;
  const char* path;
  DirAnswer expected;
  // Checked apart from the result because the two can differ. Selecting E answers kNotReady and
  // still leaves E current, while a drive number that does not exist is passed over and the path
  // is then resolved on C.
  const char* where;  // current drive and its directory afterwards
  // Shows that a prefix works on the named drive without selecting it: "D:\\" moves D from GAMES
  // to its root while C:\UTIL stays current.
  const char* onD;    // D's directory afterwards
};

TEST(MachineChangeDirectory, ResolvesAndChangesAsDosDoes) {
  // Every case starts in C:\UTIL with D at D:\GAMES.
  const ChangeCase cases[] = {
      {"absolute", 0, "\\DOS\\BIN", {0, kC, "\\DOS\\BIN"}, "C:\\DOS\\BIN", "D:\\GAMES"},
      {"relative through the parent", 0, "..\\DOS", {0, kC, "..\\DOS"}, "C:\\DOS", "D:\\GAMES"},
      {"up one level", 0, "..", {0, kC, ".."}, "C:\\", "D:\\GAMES"},
      {"\".\" is where we are", 0, ".", {0, kC, "."}, "C:\\UTIL", "D:\\GAMES"},
      {"slashes and runs of separators",
       0,
       "/DOS//BIN/",
       {0, kC, "/DOS//BIN/"},
       "C:\\DOS\\BIN",
       "D:\\GAMES"},
      {"lower case as typed", 0, "\\dos", {0, kC, "\\dos"}, "C:\\DOS", "D:\\GAMES"},
      {"empty path", 0, "", {kPathNotFound, kC, ""}, "C:\\UTIL", "D:\\GAMES"},
      {"blanks only", 0, "   ", {kPathNotFound, kC, ""}, "C:\\UTIL", "D:\\GAMES"},
      {"a file", 0, "NOTES.TXT", {kPathNotFound, kC, "NOTES.TXT"}, "C:\\UTIL", "D:\\GAMES"},
      {"nothing there", 0, "\\NOWHERE", {kPathNotFound, kC, "\\NOWHERE"}, "C:\\UTIL", "D:\\GAMES"},
      {"\"..\" past the root", 0, "..\\..", {kPathNotFound, kC, "..\\.."}, "C:\\UTIL", "D:\\GAMES"},
      {"\"..\" at the root", 0, "\\..", {kPathNotFound, kC, "\\.."}, "C:\\UTIL", "D:\\GAMES"},
      {"another drive's root, by prefix", 0, "D:\\", {0, kC, "D:\\"}, "C:\\UTIL", "D:\\"},
      {"another drive, relative", 0, "D:..", {0, kC, "D:.."}, "C:\\UTIL", "D:\\"},
      {"a prefix alone", 0, "D:", {kPathNotFound, kC, "D:"}, "C:\\UTIL", "D:\\GAMES"},
      {"a prefix of a drive that does not exist",
       0,
       "G:\\",
       {kPathNotFound, kC, "G:\\"},
       "C:\\UTIL",
       "D:\\GAMES"},
      {"select an existing drive, then a missing path",
       kD,
       "\\NOWHERE",
       {kPathNotFound, kD, "\\NOWHERE"},
       "D:\\GAMES",
       "D:\\GAMES"},
      {"select an existing drive and its root", kD, "\\", {0, kD, "\\"}, "D:\\", "D:\\"},
      {"select a drive that does not exist", kG, "\\DOS", {0, kC, "\\DOS"}, "C:\\DOS", "D:\\GAMES"},
      {"select a negative drive", -1, "\\DOS", {0, kC, "\\DOS"}, "C:\\DOS", "D:\\GAMES"},
      {"select beyond Z", 27, "\\DOS", {0, kC, "\\DOS"}, "C:\\DOS", "D:\\GAMES"},
      {"select a drive without a medium", kE, "\\", {kNotReady, kE, "\\"}, "E:\\", "D:\\GAMES"},
      {"a drive without a medium by prefix",
       0,
       "E:\\",
       {kNotReady, kC, "E:\\"},
       "C:\\UTIL",
       "D:\\GAMES"},
  };
  for (const ChangeCase& c : cases) {
    Sim sim = Office();
    // D has to be set before C, since the last Cwd decides the current drive. Starting in UTIL and
    // GAMES rather than in the roots makes both a relative step and an unwanted move visible.
    sim.Cwd("D:\\GAMES").Cwd("C:\\UTIL");
    // Operation 2 changes directory, after selecting the given drive if it can be selected. The
    // path is expected back exactly as typed, "/DOS//BIN/" included, so resolving must not rewrite
    // the caller's text.
    EXPECT_EQ(sim.Request(2, c.drive, c.path), c.expected) << c.what;
    EXPECT_EQ(sim.Where(), c.where) << c.what;
    EXPECT_EQ(sim.DirOf('D'), c.onD) << c.what;
  }
}

TEST(MachineChangeDirectory, RefusesADirectoryBeyondThePathLimit) {
  // Seven names of eight characters make 62; DOS keeps at most 63.
  const std::string deep = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF";
  Sim sim;
  // Three directories around the limit. Without "C:\", the six names and five separators of deep
  // make 53 characters. "\GGGGGGG.H" adds 10 and gives 63, which just fits; "\GGGGGGGG.H" and
  // "\GGGGGGGG\X" add 11 each and give 64, one too many.
  sim.Dir(deep + "\\GGGGGGGG\\X").Dir(deep + "\\GGGGGGG.H").Dir(deep + "\\GGGGGGGG.H");

  const std::string limit = deep.substr(3) + "\\GGGGGGG.H";  // 63 characters
  ASSERT_EQ(limit.size(), 63u);
  // The request is 64 characters long with its leading backslash and still succeeds, so the limit
  // counts the directory as a get returns it, without that backslash.
  EXPECT_EQ(sim.Request(2, 0, "\\" + limit), (DirAnswer{0, kC, "\\" + limit}));
  EXPECT_EQ(sim.Request(1, 0, ""), (DirAnswer{0, kC, limit}));

  EXPECT_EQ(sim.Request(2, 0, deep + "\\GGGGGGGG.H").result, kPathNotFound);
  EXPECT_EQ(sim.Request(2, 0, deep + "\\GGGGGGGG\\X").result, kPathNotFound);
  // Both refusals must leave the directory entered before them in place.
  EXPECT_EQ(sim.Where(), "C:\\" + limit);
  // What cannot be entered cannot be listed either.
  EXPECT_NE(sim.Find(1, deep + "\\GGGGGGGG\\X\\", "????????.???").result, 0);

  // The host's limit is larger: the same directories can be entered and read.
  sim.PathLimit(4000);
  EXPECT_EQ(sim.Request(2, 0, deep + "\\GGGGGGGG\\X").result, 0);
  EXPECT_EQ(sim.Request(1, 0, "").path, deep.substr(3) + "\\GGGGGGGG\\X");
}

TEST(MachineDirCall, AnswersCodesItDoesNotServeWithAFailure) {
  // The machine is needed here for its current drive: each refused call must still fill in C.
  Sim sim = Office();
  Text& path = state.path;
  Assign(path, "\\NEW");
  // The seam reads a path up to its NUL, so Assign alone is not enough when calling it directly.
  // The overrun test at the end shows what a path without one leads to.
  AppendByte(path, 0);
  for (int16_t op : {3, 4, 0, 9}) {
    int16_t code = op;
    int16_t drive = 0;
    // Starts at 0, the value for success, so a call that left the result alone would fail the
    // check. The drive starts at 0 for the same reason.
    int16_t result = 0;
    DosDirCall(code, drive, path, result);
    EXPECT_NE(result, 0) << "op " << op;
    EXPECT_EQ(drive, kC) << "op " << op;
  }
  // Entering \NEW must fail, which proves that none of the refused operations created it.
  EXPECT_EQ(sim.Request(2, 0, "\\NEW").result, kPathNotFound);
}

struct ListingCase {
  const char* what;
  const char* cwd;
  const char* root;
  const char* mask;
  // Each answer is result, attribute and name. The search asks with attribute 16, which brings
  // directories as well as ordinary and read-only files. IO.SYS, SECRET and KERNEL.BIN carry the
  // hidden or the system bit and so stay out.
  std::vector<FindAnswer> expected;  // the failing answer last
};

// The 16 and the blanks are what the search passed in, not something found: a failing find changes
// neither. The other failing answers below are built the same way, with another code in front.
const FindAnswer kEnd{kNoMoreFiles, 16, kBlankName};

TEST(MachineFind, SelectsOrdersAndNamesEntriesAsDosDoes) {
  const ListingCase cases[] = {
      {"everything below a root: \".\" and \"..\" first, hidden and system left out",
       "C:\\",
       "C:\\DOS\\",
       "????????.???",
       {{0, 16, "."},
        {0, 16, ".."},
        {0, 16, "BIN"},
        {0, 32, "README.TXT"},
        {0, 33, "COMMAND.COM"},
        {0, 49, "OLD"},
        {0, 0, "NOEXT"},
        {0, 32, "LONGNAME.EXT"},
        kEnd}},
      {"a prefix mask", "C:\\", "C:\\DOS\\", "RE??????.???", {{0, 32, "README.TXT"}, kEnd}},
      {"a mask without extension fits names without one",
       "C:\\",
       "C:\\DOS\\",
       "????????",
       {{0, 16, "."}, {0, 16, ".."}, {0, 16, "BIN"}, {0, 49, "OLD"}, {0, 0, "NOEXT"}, kEnd}},
      {"a star fills its half", "C:\\", "C:\\DOS\\", "*.COM", {{0, 33, "COMMAND.COM"}, kEnd}},
      {"relative to the current directory", "C:\\DOS", "", "B???????.???", {{0, 16, "BIN"}, kEnd}},
      {"the parent", "C:\\DOS\\BIN", "..\\", "O???????.???", {{0, 49, "OLD"}, kEnd}},
      {"a root has no \".\" and \"..\"",
       "C:\\DOS",
       "\\",
       "????????.???",
       {{0, 16, "DOS"}, {0, 16, "UTIL"}, {0, 16, "WORK"}, kEnd}},
      {"an empty directory below a root",
       "C:\\",
       "C:\\WORK\\",
       "????????.???",
       {{0, 16, "."}, {0, 16, ".."}, kEnd}},
      {"an empty root", "C:\\", "F:\\", "????????.???", {kEnd}},
      {"the parent of a root", "C:\\", "..\\", "????????.???", {{kPathNotFound, 16, kBlankName}}},
      {"a drive without a medium", "C:\\", "E:\\", "????????.???", {{kNotReady, 16, kBlankName}}},
      {"a drive that does not exist",
       "C:\\",
       "G:\\",
       "????????.???",
       {{kPathNotFound, 16, kBlankName}}},
      {"a directory that does not exist",
       "C:\\",
       "\\NOWHERE\\",
       "????????.???",
       {{kPathNotFound, 16, kBlankName}}},
  };
  for (const ListingCase& c : cases) {
    // A new machine for every case, so neither a directory change nor a search left open reaches
    // the next one.
    Sim sim = Office();
    sim.Cwd(c.cwd);
    EXPECT_EQ(sim.ListAll(c.root, c.mask), c.expected) << c.what;
  }
}

TEST(MachineFind, HoldsLongNamesAgainstTheMaskByTheirHalves) {
  Sim sim{{"C:\\DOCUMENTS", "C:\\DOC", "C:\\NODE_MODULES", "C:\\A.B.C", "C:\\ARCHIVE.TARGZ"}};
  sim.LongNames();
  EXPECT_EQ(sim.ListAll("\\", "DOC?????.???"),
            (std::vector<FindAnswer>{{0, 16, "DOCUMENTS"}, {0, 16, "DOC"}, kEnd}));
  // The whole long name comes back, past the 13 bytes of a DOS name field.
  EXPECT_EQ(sim.ListAll("\\", "NODE_MOD.???"),
            (std::vector<FindAnswer>{{0, 16, "NODE_MODULES"}, kEnd}));
  EXPECT_EQ(sim.ListAll("\\", "????????.TAR"),
            (std::vector<FindAnswer>{{0, 16, "ARCHIVE.TARGZ"}, kEnd}));
  // Typed in lower case but read back below in capitals: the directory is kept under the name it
  // has in the machine, not as it was typed.
  EXPECT_EQ(sim.Request(2, 0, "\\node_modules").result, 0);
  EXPECT_EQ(sim.Request(1, 0, "").path, "NODE_MODULES");
}

struct MaskCase {
  const char* mask;
  const char* name;
  bool fits;
};

TEST(NameMask, FitsByHalvesOfEightAndThree) {
  const MaskCase cases[] = {
      {"????????.???", "README.TXT", true},
      {"????????.???", "NOEXT", true},
      {"????????.???", ".", true},
      {"????????.???", "..", true},
      {"DO??????.???", ".", false},
      {"DO??????.???", "DO", true},  // "?" fits the blanks that fill a half
      {"DO??????.???", "DOS", true},
      {"DO??????.???", "ADOS", false},
      {"DO", "DOS", false},
      {"DO??????", "DOS.BAK", false},
      {"????????", "DOS", true},
      {"*.TXT", "README.TXT", true},
      {"*.TXT", "README.TX", false},
      {"R*.*", "README.TXT", true},
      {"DOC?????.???", "DOCUMENTS", true},  // a long name: its first 8 characters
      {"DOCUMENT.???", "DOCUMENTS", true},
      {"DOCUMENT", "DOCUMENTS.OLD", false},
      {"A.B.???", "A.B.C", true},  // halves split at the last dot
      {"????????.B", "A.B.C", false},
      {"?.???", "..", false},
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(machine::FitsMask(c.mask, c.name), c.fits) << c.mask << " against " << c.name;
  }
}

// The position of a search is kept apart from the current directory. If a directory request
// disturbed it, the finds after coming back from DOS would not go on with UTIL.
TEST(MachineFind, CarriesOnAcrossDirectoryRequests) {
  Sim sim = Office();
  ASSERT_EQ(sim.Find(1, "C:\\", "????????.???"), (FindAnswer{0, 16, "DOS"}));
  // What the scan does with a relative match between two finds.
  EXPECT_EQ(sim.Request(2, 0, "DOS").result, 0);
  EXPECT_EQ(sim.Request(1, 0, "").path, "DOS");
  EXPECT_EQ(sim.Request(2, 0, "C:\\").result, 0);
  EXPECT_EQ(sim.Find(2, "C:\\", "????????.???"), (FindAnswer{0, 16, "UTIL"}));
  EXPECT_EQ(sim.Find(2, "C:\\", "????????.???"), (FindAnswer{0, 16, "WORK"}));
  EXPECT_EQ(sim.Find(2, "C:\\", "????????.???"), kEnd);
  // Asked once more past the end on purpose: the end is a lasting answer, and the search must not
  // start over.
  EXPECT_EQ(sim.Find(2, "C:\\", "????????.???"), kEnd);
}

TEST(MachineFind, SecondFindFirstAbandonsTheFirst) {
  Sim sim = Office();
  ASSERT_EQ(sim.Find(1, "C:\\", "????????.???"), (FindAnswer{0, 16, "DOS"}));
  ASSERT_EQ(sim.Find(1, "C:\\DOS\\", "????????.???"), (FindAnswer{0, 16, "."}));
  EXPECT_EQ(sim.Find(2, "", ""), (FindAnswer{0, 16, ".."}));
  EXPECT_EQ(sim.Find(2, "", ""), (FindAnswer{0, 16, "BIN"}));
  // A find first that fails leaves nothing to continue.
  ASSERT_EQ(sim.Find(1, "\\NOWHERE\\", "????????.???").result, kPathNotFound);
  EXPECT_EQ(sim.Find(2, "", ""), kEnd);
}

TEST(MachineFind, ListsEachDirectoryOnceAtFindFirst) {
  Sim sim = Office();
  sim.Cwd("D:\\GAMES").Cwd("C:\\DOS\\BIN");
  // Every ListAll is one find first followed by find nexts until one fails. Four searches must
  // leave four entries in the record, however many names each delivers. C:\DOS appears twice
  // because the second search reaches it again as the parent of BIN, and "D:" alone means D's
  // current directory.
  sim.ListAll("C:\\DOS\\", "????????.???");
  sim.ListAll("..\\", "????????.???");
  sim.ListAll("D:", "????????.???");
  sim.ListAll("\\", "????????.???");
  EXPECT_EQ(sim.Listed(), (std::vector<std::string>{"C:\\DOS", "C:\\DOS", "D:\\GAMES", "C:\\"}));
}

TEST(MachineFind, DeliversWhatAFailingListingGotThenItsCode) {
  const struct {
    int16_t code;
    // The number of entries read before the failure. "." and ".." do not count: with 0 both still
    // arrive, and with 2 BIN and README.TXT follow them.
    size_t after;
    std::vector<FindAnswer> expected;
  } cases[] = {
      {4,
       2,
       {{0, 16, "."}, {0, 16, ".."}, {0, 16, "BIN"}, {0, 32, "README.TXT"}, {4, 16, kBlankName}}},
      {kAccessDenied, 1, {{0, 16, "."}, {0, 16, ".."}, {0, 16, "BIN"}, {kAccessDenied, 16, kBlankName}}},
      {8, 0, {{0, 16, "."}, {0, 16, ".."}, {8, 16, kBlankName}}},
  };
  for (const auto& c : cases) {
    Sim sim = Office();
    // The code given here comes back unchanged in the last answer, after the entries that were
    // read.
    sim.FailListing("C:\\DOS", c.after, c.code);
    EXPECT_EQ(sim.ListAll("C:\\DOS\\", "????????.???"), c.expected) << "code " << c.code;
  }
}

// Kept outside the test because the critical vector takes a plain function, which has nowhere else
// to put what it sees. The test therefore has to clear it first.
std::vector<uint8_t> promptsShown;
void PromptTheUser(uint8_t code) { promptsShown.push_back(code); }

TEST(MachineCriticalErrors, AreAnsweredAsCodesWithoutAPrompt) {
  Sim sim = Office();
  sim.NotReady('A', 2).FailListing("C:\\DOS", 1, 11);
  promptsShown.clear();
  machine::SetCriticalVector(PromptTheUser);

  EXPECT_EQ(sim.ListAll("A:\\", "????????.???").back().result, 2);
  // This leaves A current although it fails, as with E in the change cases. The requests after it
  // name their drive by prefix, so they do not depend on where this one ended.
  EXPECT_EQ(sim.Request(2, kA, "\\").result, 2);
  EXPECT_EQ(sim.Request(2, 0, "C:\\").result, 0);
  EXPECT_EQ(sim.Request(2, 0, "E:\\DOS").result, 2);
  EXPECT_EQ(sim.ListAll("C:\\DOS\\", "????????.???").back().result, 11);

  EXPECT_TRUE(promptsShown.empty());
  // The handler must still be installed: failures have to become codes without the machine
  // replacing the caller's vector.
  EXPECT_EQ(machine::CriticalVector(), &PromptTheUser);
}

TEST(MachineFindCall, CopiesTheWholeNameFieldOverEntryName) {
  // The returned Sim is gone by the end of this statement, yet the calls below are answered from
  // its tree, so the machine's state does not live in the Sim object.
  Office();  // the calls below go to the seam itself
  // Each name is written over the field with its NUL; what follows the NUL
  // is left from the longer names before, and all 13 bytes come back.
  const std::string fields[] = {
      std::string(".\0\0\0\0\0\0\0\0\0\0\0\0", 13), std::string("..\0\0\0\0\0\0\0\0\0\0\0", 13),
      std::string("BIN\0\0\0\0\0\0\0\0\0\0", 13),   std::string("README.TXT\0\0\0", 13),
      std::string("COMMAND.COM\0\0", 13),           std::string("OLD\0AND.COM\0\0", 13),
  };
  Assign(state.spec, "C:\\DOS\\????????.???");
  AppendByte(state.spec, 0);
  int16_t op = 1;
  for (const std::string& field : fields) {
    // Blanked before each call, so leftovers can come only from the machine's own field. After
    // COMMAND.COM, writing "OLD" and its NUL covers the first four bytes, "COMM", and "AND.COM"
    // with its two NULs remains behind.
    Assign(state.entryName, "             ");
    // Set again for each call, since a successful find writes the attribute of the entry it found
    // over it.
    int16_t attribute = 16;
    int16_t result = -1;
    DosFindCall(state.spec, attribute, state.entryName, op, result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(state.entryName.bytes), state.entryName.length),
        field);
    // The first pass begins the search and the later ones continue it. Beginning again would
    // deliver "." each time.
    op = 2;
  }
  // A failed find leaves entryName and attribute as they were.
  Assign(state.entryName, "             ");
  int16_t attribute = 16;
  int16_t result = 0;
  Assign(state.spec, "C:\\NOWHERE\\????????.???");
  AppendByte(state.spec, 0);
  op = 1;
  DosFindCall(state.spec, attribute, state.entryName, op, result);
  EXPECT_EQ(result, kPathNotFound);
  EXPECT_TRUE(Equal(state.entryName, "             "));
  EXPECT_EQ(attribute, 16);
}

struct ProbeCase {
  const char* drives;
  char current;
  char expected;
};

// The probe cannot stop at the first letter that fails: with A, B, C, E and F the gap at D must
// not hide F, and with C and Z the answer is Z. With just A and B, started from B, it is B.
TEST(MachineProbeLastDrive, FindsTheHighestSelectableLetterFromCPastEveryGap) {
  const ProbeCase cases[] = {
      {"ABCDEF", 'C', 'F'},
      {"ABCDEF", 'F', 'F'},
      {"ABCEF", 'C', 'F'},
      {"ABCEF", 'E', 'F'},
      {"ACDE", 'A', 'E'},
      {"AB", 'B', 'B'},
      {"CZ", 'C', 'Z'},
      {"CDEFGHIJKLMNOPQRSTUVWXYZ", 'C', 'Z'},
  };
  for (const ProbeCase& c : cases) {
    Sim sim;
    sim.Drives(c.drives);
    sim.Cwd(std::string{c.current, ':', '\\'});
    EXPECT_EQ(ProbeLastDrive(), c.expected) << c.drives << " from " << c.current;
    // The probe must end with the drive that was current before it. Drives count from one, so 'E'
    // - 'A' + 1 gives 5.
    EXPECT_EQ(machine::CurrentDrive(), c.current - 'A' + 1) << c.drives;
  }
  Office();  // E, without a medium, can be selected all the same
  EXPECT_EQ(ProbeLastDrive(), 'F');
}

// What the core hands the machine is held to the sizes DOS gives it: on
// DOS a path without its NUL is read on into whatever follows it, and a
// longer current directory or name would be written over it.
std::vector<std::string> overruns;
void RecordOverrun(const char* what) { overruns.push_back(what); }

TEST(MachineOverrun, ABufferPastItsDosSizeIsCaughtAndTheRequestFails) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below capture nothing and get the machine and the
    // result as arguments.
    void (*request)(Sim& sim, int16_t& result);
    const char* says;  // "" none
  };
  const Case cases[] = {
      {"a path with its NUL",
       [](Sim& sim, int16_t& result) { result = sim.Request(2, 0, "\\DOS").result; }, ""},
      {"a path without its NUL",
       [](Sim&, int16_t& result) {
         Assign(state.path, "\\DOS");
         int16_t op = 2, drive = 0;
         DosDirCall(op, drive, state.path, result);
       },
       "change directory: a path without its NUL"},
      {"a mask without its NUL",
       [](Sim&, int16_t& result) {
         Assign(state.spec, "\\????????.???");
         int16_t attribute = 16, op = 1;
         DosFindCall(state.spec, attribute, state.entryName, op, result);
       },
       "find first: a mask without its NUL"},
      {"a name longer than 8.3",
       [](Sim& sim, int16_t& result) {
         sim.Dir("C:\\LONGERNAME.TEXT");
         result = sim.Find(1, "\\", "LONGERNA.TEX").result;
       },
       "find: a name longer than the name field"},
      {"a long name where names are long",
       [](Sim& sim, int16_t& result) {
         // The same name and mask as in the case before. With long names on, the 8.3 size no
         // longer applies and the whole name may pass.
         sim.Dir("C:\\LONGERNAME.TEXT").LongNames();
         result = sim.Find(1, "\\", "LONGERNA.TEX").result;
       },
       ""},
      {"a current directory past the path limit",
       [](Sim& sim, int16_t& result) {
         const std::string deep = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HHHHHHHH";
         // The eight names and seven separators make 71 characters, beyond DOS's 63, so the limit
         // has to be raised before the directory can be entered. Lowering it again afterwards
         // brings about a current directory that is too long for a get.
         sim.Dir(deep).PathLimit(100);
         sim.Request(2, 0, deep);
         machine::SetPathLimit(machine::kDosPathLimit);
         int16_t op = 1, drive = 0;
         DosDirCall(op, drive, state.path, result);
       },
       "get current directory: longer than the path limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sim sim{"C:\\DOS"};
    // Replaces the handler so that an overrun is noted and the test can go on to look at the
    // result.
    machine::SetOverrunHandler(RecordOverrun);
    overruns.clear();
    int16_t result = -1;
    c.request(sim, result);
    if (c.says[0] == 0) {
      EXPECT_EQ(overruns, std::vector<std::string>{});
      EXPECT_EQ(result, 0);
    } else {
      // Compares the whole list, so the overrun must be reported exactly once and with this
      // wording.
      EXPECT_EQ(overruns, std::vector<std::string>{c.says});
      EXPECT_NE(result, 0);
    }
  }
}

}  // namespace
