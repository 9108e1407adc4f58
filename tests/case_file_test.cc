// The case-file parser: texts between bars, directives, and the errors that
// keep every runner reading a case the same way.
#include "case_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct TextCase {
  const char* line;
  // A std::string, since a C string would end at the zero byte that the \x00 row expects; that row
  // therefore gives its length, 2, explicitly.
  std::string expected;
};

TEST(CaseFileText, DecodesBytesBetweenTheFirstAndLastBar) {
  // The C++ literals double each backslash. In the file, a\\xb is a pair that becomes one
  // backslash, after which "xb" is plain text and not a bad escape. A backslash right before the
  // closing bar does not escape that bar, and of several bars only the outermost two delimit.
  const TextCase cases[] = {
      {"out |abc|", "abc"},
      {"out | |", " "},
      {"out ||", ""},
      {"keyboard |\\x1b|", "\x1b"},
      {"stdin |\\x00\\xFF|", std::string("\0\xff", 2)},
      {"out |C:\\DOS\\BIN> |", "C:\\DOS\\BIN> "},  // a lone backslash is itself
      {"out |a\\\\xb|", "a\\xb"},
      {"out |a|b|", "a|b"},
      {"out |ends in \\|", "ends in \\"},
  };
  for (const TextCase& c : cases) {
    std::string bytes;
    std::string error;
    EXPECT_TRUE(cases::DecodeText(c.line, bytes, error)) << c.line << ": " << error;
    EXPECT_EQ(bytes, c.expected) << c.line;
  }
}

TEST(CaseFile, ReadsEveryDirective) {
  // One cwd line ends in CR LF and the others in LF, so both line ends must be accepted, with no
  // CR left in the path. Drive E has no cwd, end or dir-after line, which tests the defaults.
  const char* text =
      "# A comment, then every directive once.\n"
      "drives C D E\n"
      "dir C:\\UTIL\n"
      "file C:\\UTIL\\NOTES.TXT\n"
      "dir D:\\GAMES\n"
      "attrib C:\\UTIL RA\n"
      "dirs D:\\GAMES\\G 8 10\n"
      "cwd D:\\GAMES\n"
      "cwd C:\\UTIL\r\n"
      "tail |GA /A|\n"
      "stdin |Cx|\n"
      "keyboard |\\x1b|\n"
      "out | |\n"
      "out |D:\\GAMES> |\n"
      "end D:\\GAMES\n"
      "dir-after C:\\\n";
  cases::Case parsed;
  std::string error;
  ASSERT_TRUE(cases::Parse(text, parsed, error)) << error;
  EXPECT_EQ(parsed.drives, "CDE");
  // Two dir lines, one file line and three directories from "dirs D:\GAMES\G 8 10": G08, G09 and
  // G10, at indexes 3 to 5. The check is fatal because the lines below index up to 5.
  ASSERT_EQ(parsed.tree.size(), 6u);
  EXPECT_EQ(parsed.tree[1].path, "C:\\UTIL\\NOTES.TXT");
  EXPECT_FALSE(parsed.tree[1].directory);
  // R gives 1 and A gives 32, so RA is 33. The attribute stays with the entry named: the file
  // inside the directory keeps 0.
  EXPECT_EQ(parsed.tree[0].attribute, 1 | 32);
  EXPECT_EQ(parsed.tree[1].attribute, 0);
  EXPECT_EQ(parsed.tree[3].path, "D:\\GAMES\\G08");
  EXPECT_EQ(parsed.tree[5].path, "D:\\GAMES\\G10");
  EXPECT_TRUE(parsed.tree[5].directory);
  EXPECT_EQ(parsed.tail, "GA /A");
  // An optional without a value equals no string, so this also proves that the stdin line set it.
  EXPECT_EQ(parsed.stdinBytes, "Cx");
  EXPECT_EQ(parsed.keyboard, "\x1b");
  EXPECT_EQ(parsed.ExpectedOutput(), " \r\nD:\\GAMES> \r\n");
  // Both C and D have a cwd line; the later one, C's, decides.
  EXPECT_EQ(parsed.StartDrive(), 'C');
  EXPECT_EQ(parsed.StartDirs(),
            (std::map<char, std::string>{{'C', "C:\\UTIL"}, {'D', "D:\\GAMES"}, {'E', "E:\\"}}));
  // C began in C:\UTIL and is moved by dir-after, D takes its directory from the end line, and E
  // stays where it began.
  EXPECT_EQ(parsed.ExpectedDirs(),
            (std::map<char, std::string>{{'C', "C:\\"}, {'D', "D:\\GAMES"}, {'E', "E:\\"}}));
}

struct ErrorCase {
  const char* text;
  const char* error;
};

TEST(CaseFile, RefusesWhatAnotherRunnerMightReadDifferently) {
  // Errors tied to a line carry its number, counted from 1. Those known only from the whole file,
  // such as a missing end line or a table beside an end line, carry none. Order counts too: drives
  // must precede the paths that use them, and attrib must follow its entry. In "run up |..|"
  // nothing follows the bar, so the message ends with an empty path.
  const ErrorCase cases[] = {
      {"drives C\nend C:\\\nmkdir C:\\X\n", "line 3: unknown directive: mkdir"},
      {"drives C\ndir D:\\X\nend C:\\\n", "line 2: drive D is not among the drives"},
      {"drives C\ndir C:DOS\nend C:\\\n", "line 2: not a DOS path: C:DOS"},
      {"drives C\ndir C:\\DOS\\\nend C:\\\n", "line 2: not a DOS path: C:\\DOS\\"},
      {"drives C\ntail |DOS\nend C:\\\n", "line 2: a text must stand between | and |"},
      {"drives C\nkeyboard |\\x1|\nend C:\\\n", "line 2: \\x needs two hexadecimal digits"},
      {"drives c\nend C:\\\n", "line 1: not a drive letter: c"},
      {"drives C\n", "no end line"},
      {"drives C\nattrib C:\\X A\nend C:\\\n",
       "line 2: attrib names no dir or file given before it"},
      {"drives C\ndir C:\\X\nattrib C:\\X H\nend C:\\\n",
       "line 3: attrib takes R (read-only) and A (archive) only"},
      {"drives C\ndirs C:\\X 3 2\nend C:\\\n",
       "line 2: dirs takes a path and two numbers, the first not above the second"},
      {"end C:\\\n", "line 1: drive C is not among the drives"},
      {"drives C\nrun |DOS| C:\\\n", "line 2: a row needs a name of letters, digits and _"},
      {"drives C\nrun a-b |DOS| C:\\\n", "line 2: a row needs a name of letters, digits and _"},
      {"drives C\nrun up C:\\\n", "line 2: a text must stand between | and |"},
      {"drives C\nrun up |..| D:\\\n", "line 2: drive D is not among the drives"},
      {"drives C\nrun up |..|\n", "line 2: not a DOS path: "},
      {"drives C\nrun up |..| C:\\\nrun up |.| C:\\\n", "line 3: row up given twice"},
      {"drives C\nrun up |..| C:\\\nend C:\\\n",
       "a table of runs has no tail or end line of its own"},
  };
  for (const ErrorCase& c : cases) {
    // Fresh for each row, so that no message left by an earlier row can satisfy the comparison.
    cases::Case parsed;
    std::string error;
    EXPECT_FALSE(cases::Parse(c.text, parsed, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// Each row is a run of its own: the file's machine, the row's tail and end,
// and a test name that carries the row's name.
TEST(CaseFile, ReadsATableOfRunsRowByRow) {
  // The base name matters: the run name and the test name expected below are built from it.
  const std::string file = testing::TempDir() + "/table_of_runs.case";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before RunsOf reads it.
  std::ofstream(file) << "drives C D\n"
                         "dir C:\\UTIL\n"
                         "cwd C:\\UTIL\n"
                         "# name  tail      end\n"
                         "run up   |..|     C:\\\n"
                         "run stay |.  |    C:\\UTIL\n"
                         "dir-after D:\\\n";
  const std::vector<std::string> runs = cases::RunsOf(file);
  ASSERT_EQ(runs, (std::vector<std::string>{file + "#up", file + "#stay"}));
  cases::Case whole;
  std::string error;
  EXPECT_FALSE(cases::Load(file, whole, error)) << "a table is not one run";
  cases::Case stay;
  ASSERT_TRUE(cases::Load(runs[1], stay, error)) << error;
  EXPECT_EQ(stay.name, "table_of_runs_stay");
  // Blanks inside the bars belong to the tail; those after the closing bar only align the columns
  // and do not reach the end path.
  EXPECT_EQ(stay.tail, ".  ");
  EXPECT_EQ(stay.end, "C:\\UTIL");
  EXPECT_EQ(stay.StartDirs().at('C'), "C:\\UTIL");
  EXPECT_TRUE(stay.rows.empty());
  EXPECT_EQ(cases::TestNameOf(runs[0]), "table_of_runs_up");
  EXPECT_FALSE(cases::Load(file + "#down", stay, error));
  EXPECT_NE(error.find("no row down"), std::string::npos) << error;
  std::remove(file.c_str());
}

}  // namespace
