// The host's texts: command tail, the drives' directories, the hand-off
// record and lines for a person.
#include "host_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/seam/switch_words.h"

namespace {

using host_texts::DriveDir;

// An argument starting with a slash and holding no other slash is a switch word and keeps it, so
// "/Help" gives "/HELP". With a second slash, or nothing after the first, it is a path: "/a/b"
// gives "\A\B" and "/" gives "\".
TEST(CommandTail, JoinsPathsUpperCasesAndTurnsSlashesOutsideSwitchWords) {
  struct Case {
    std::vector<std::string> arguments;
    // Arguments are joined by the byte 0x1f, so a blank inside one stays distinct from the gap
    // between two. Where the next letter is a hex digit the literal is split, or "\x1fB" would be
    // read as one longer escape.
    std::string tail;
  };
  // Empty arguments add no separator: "", "x", "" gives just "X". Blanks that begin the tail go,
  // while those that end it stay.
  const Case cases[] = {
      {{}, ""},
      {{"doc"}, "DOC"},
      {{"usr", "share"}, "USR\x1fSHARE"},
      {{"My Projects"}, "MY PROJECTS"},
      {{"/usr/share/applications"}, "\\USR\\SHARE\\APPLICATIONS"},
      {{"doc", "/a"}, "DOC\x1f/A"},
      {{"doc", "/All"}, "DOC\x1f/ALL"},
      {{"/h"}, "/H"},
      {{"/Help"}, "/HELP"},
      {{"/?"}, "/?"},
      {{"/a/b"}, "\\A\\B"},
      {{"/"}, "\\"},
      {{"\\usr\\share"}, "\\USR\\SHARE"},
      {{"  two", "blanks  "},
       "TWO\x1f"
       "BLANKS  "},
      {{"", "x", ""}, "X"},
      {{"caf\xc3\xa9", "*doc", "d?c"},
       "CAF\xc3\x89\x1f*DOC\x1f"
       "D?C"},
      {{"tab\there"}, "TAB\tHERE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(host_texts::CommandTail(c.arguments), c.tail);
  }
}

// The driver decides by its own words; the host, which turns every other
// "/" into "\", must hand each one over as typed, in any case.
TEST(CommandTail, HandsEveryWordOfTheDriversSwitchesOverAsTyped) {
  std::vector<std::string> words{kAllMatchesSwitch, kAllMatchesWord};
  words.insert(words.end(), std::begin(kHelpWords), std::end(kHelpWords));
  for (const std::string& word : words) {
    std::string lower;
    for (char c : word) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    SCOPED_TRACE(lower);
    EXPECT_EQ(host_texts::CommandTail({"doc", lower}), "DOC\x1f" + word);
    EXPECT_TRUE(host_texts::IsSwitchWord(lower));
  }
}

// The joined text would be 600 + 1 + 600 = 1201 bytes, so the limit has to cut it.
TEST(CommandTail, IsCutAtItsLimit) {
  const std::string tail = host_texts::CommandTail({std::string(600, 'a'), std::string(600, 'b')});
  // Stops the test on a wrong size, because substr throws when its start lies past the end.
  ASSERT_EQ(tail.size(), host_texts::kTailLimit);
  // Bytes 598 and 599 are the last of the first argument, 600 is the separator and 601 begins the
  // second, so the cut takes from the end only.
  EXPECT_EQ(tail.substr(598, 4),
            "AA\x1f"
            "B");
}

TEST(DriveDirs, AnyNameSurvivesTheTrip) {
  // Drives count from A as 1, so 3 is C and 26 is Z. The paths hold the separator ";" and the
  // escape sign "%", and one is empty, which stands for the root.
  const std::vector<DriveDir> dirs = {
      {3, "UTIL\\A;B"}, {4, ""}, {5, "100%\\%3B"}, {26, "WITH BLANK\\CAF\xc3\xa9"}};
  const std::string text = host_texts::DriveDirsText(dirs);
  // The percent sign must be escaped as well as the semicolon: a name that really holds "%3B"
  // travels as "%253B", and would otherwise come back as ";".
  EXPECT_EQ(text, "C:\\UTIL\\A%3BB;D:\\;E:\\100%25\\%253B;Z:\\WITH BLANK\\CAF\xc3\xa9");
  const std::vector<DriveDir> back = host_texts::ParseDriveDirs(text);
  ASSERT_EQ(back.size(), dirs.size());
  for (size_t i = 0; i < dirs.size(); ++i) {
    EXPECT_EQ(back[i].drive, dirs[i].drive);
    EXPECT_EQ(back[i].path, dirs[i].path);
  }
}

// Left out are empty entries, "junk", "D:GAMES" for want of a backslash and "1:\X" for want of a
// letter. A small drive letter is accepted, and the path keeps its case.
TEST(DriveDirs, EntriesNotOfTheFormAreLeftOut) {
  const std::vector<DriveDir> dirs =
      host_texts::ParseDriveDirs(";C:\\UTIL;junk;D:GAMES;1:\\X;e:\\lower;;F:\\");
  ASSERT_EQ(dirs.size(), 3u);
  EXPECT_EQ(dirs[0].drive, 3);
  EXPECT_EQ(dirs[0].path, "UTIL");
  EXPECT_EQ(dirs[1].drive, 5);
  EXPECT_EQ(dirs[1].path, "lower");
  EXPECT_EQ(dirs[2].drive, 6);
  EXPECT_EQ(dirs[2].path, "");
}

// NUL ends the fields, so line breaks in names need no escape. A NUL in the third argument would
// end its field early, hence it is dropped while the carriage return beside it stays.
TEST(HandOff, IsThreeFieldsEachEndedByNulAndATypedNulIsLeftOut) {
  // The length is given because a string built from the bare literal would stop at the first NUL:
  // 10 + 1, 10 + 1 and 0 + 1 bytes make 23.
  EXPECT_EQ(host_texts::HandOffRecord("/srv/c/a\nb", "C:\\A\nB;D:\\", ""),
            std::string("/srv/c/a\nb\0C:\\A\nB;D:\\\0\0", 23));
  EXPECT_EQ(host_texts::HandOffRecord("/", "C:\\", std::string("ls\0\r", 4)),
            std::string("/\0C:\\\0ls\r\0", 10));
}

// A backslash already in the name is not escaped, so the result is for reading and cannot be
// turned back into the name.
TEST(ForPerson, EscapesControlCharactersOnly) {
  EXPECT_EQ(host_texts::ForPerson("a\nb\x1b[2J\x7f caf\xc3\xa9 \\x"),
            "a\\x0ab\\x1b[2J\\x7f caf\xc3\xa9 \\x");
}

// No byte of a name may reach a terminal as a control, nor make one name
// read as another: the C1 controls count, alone (a terminal reading single
// bytes takes 0x9b as CSI) and in UTF-8, and so do the bidirectional
// controls and any byte that is not valid UTF-8; letters in UTF-8 pass,
// even where their bytes are 0x80 to 0x9f.
TEST(ForPerson, EscapesEveryControlAndNoLetter) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"CSI alone", "a\x9b" "31mb", "a\\x9b31mb"},
      {"OSC alone", "\x9d" "0;x\x07", "\\x9d0;x\\x07"},
      {"CSI in UTF-8", "a\xc2\x9b" "2J", "a\\xc2\\x9b2J"},
      {"U+0080 and U+009F in UTF-8", "\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f"},
      {"NBSP, the first letter after them", "\xc2\xa0", "\xc2\xa0"},
      {"letters whose bytes hold 0x9b and 0x9d", "\xc4\x9b\xc5\x9d\xe2\x82\xac", "\xc4\x9b\xc5\x9d\xe2\x82\xac"},
      {"a four-byte letter", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"a Latin-1 letter is no UTF-8", "caf\xe9", "caf\\xe9"},
      {"an overlong form is no letter", "\xc0\x9b", "\\xc0\\x9b"},
      {"an overlong slash", "a\xc0\xaf" "b", "a\\xc0\\xafb"},
      {"a cut sequence", "\xe2\x82", "\\xe2\\x82"},
      {"a surrogate is no letter", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"a lone continuation byte", "\xa9", "\\xa9"},
      {"right-to-left override", "evil\xe2\x80\xaetxt.exe", "evil\\xe2\\x80\\xaetxt.exe"},
      {"left-to-right embedding and pop", "\xe2\x80\xaax\xe2\x80\xac",
       "\\xe2\\x80\\xaax\\xe2\\x80\\xac"},
      {"the isolates U+2066 and U+2069", "\xe2\x81\xa6y\xe2\x81\xa9",
       "\\xe2\\x81\\xa6y\\xe2\\x81\\xa9"},
      {"U+202F and U+206A beside them pass", "\xe2\x80\xaf\xe2\x81\xaa",
       "\xe2\x80\xaf\xe2\x81\xaa"},
      {"C0 and DEL", std::string("\0\x1b\x7f", 3), "\\x00\\x1b\\x7f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host_texts::ForPerson(c.text), c.shown);
  }
}

// The live count's line fits the terminal: a path too long keeps its
// beginning and its end, counted in the columns a terminal gives each
// character, never cutting one; with no room at all the path goes first.
TEST(WalkLine, FitsThePathIntoOneColumnLessThanTheTerminalHas) {
  struct Case {
    const char* name;
    const char* path;
    size_t columns;
    const char* line;
  };
  // At 39 columns the line may fill 38. All but the path takes 29, leaving 9: "/u", three dots and
  // "hare". In the wide-letter case 10 are left but only 9 get used, as another letter would need
  // two.
  const Case cases[] = {
      {"a path that fits stands whole", "/usr/share", 80,
       "D: /usr/share  7 directories  Esc stops"},
      {"a line of exactly the room", "/usr/share", 40, "D: /usr/share  7 directories  Esc stops"},
      {"one column less cuts the path", "/usr/share", 39, "D: /u...hare  7 directories  Esc stops"},
      {"a deep path keeps its head and its end", "/home/me/projects/alpha/beta/gamma/delta", 50,
       "D: /home.../gamma/delta  7 directories  Esc stops"},
      {"wide letters count two columns and are never split",
       "/\xe6\x95\xb0\xe6\x8d\xae/\xe6\x96\x87\xe4\xbb\xb6/\xe6\x9b\xb4\xe5\xa4\x9a", 40,
       "D: /.../\xe6\x9b\xb4\xe5\xa4\x9a  7 directories  Esc stops"},
      {"a control character in a name is shown, not sent", "/a\nb", 80,
       "D: /a\\x0ab  7 directories  Esc stops"},
      {"no room for the path: the drive and the count", "/usr/share", 34,
       "D:  7 directories  Esc stops"},
      {"less room still: the line is cut", "/usr/share", 12, "D:  7 direc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host_texts::WalkLine('D', c.path, 7, c.columns), c.line);
  }
}

}  // namespace
