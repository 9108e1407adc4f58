// The case-file parser: texts between bars, directives, and the errors that
// keep every runner reading a case the same way.
#include "case_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct TextCase {
  const char* line;
  std::string expected;
};

TEST(CaseFileText, DecodesBytesBetweenTheFirstAndLastBar) {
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
  const char* text =
      "# A comment, then every directive once.\n"
      "drives C D E\n"
      "dir C:\\UTIL\n"
      "file C:\\UTIL\\NOTES.TXT\n"
      "dir D:\\GAMES\n"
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
  ASSERT_EQ(parsed.tree.size(), 3u);
  EXPECT_EQ(parsed.tree[1].path, "C:\\UTIL\\NOTES.TXT");
  EXPECT_FALSE(parsed.tree[1].directory);
  EXPECT_EQ(parsed.tail, "GA /A");
  EXPECT_EQ(parsed.stdinBytes, "Cx");
  EXPECT_EQ(parsed.keyboard, "\x1b");
  EXPECT_EQ(parsed.ExpectedOutput(), " \r\nD:\\GAMES> \r\n");
  EXPECT_EQ(parsed.StartDrive(), 'C');
  EXPECT_EQ(parsed.StartDirs(),
            (std::map<char, std::string>{{'C', "C:\\UTIL"}, {'D', "D:\\GAMES"}, {'E', "E:\\"}}));
  EXPECT_EQ(parsed.ExpectedDirs(),
            (std::map<char, std::string>{{'C', "C:\\"}, {'D', "D:\\GAMES"}, {'E', "E:\\"}}));
}

struct ErrorCase {
  const char* text;
  const char* error;
};

TEST(CaseFile, RefusesWhatAnotherRunnerMightReadDifferently) {
  const ErrorCase cases[] = {
      {"drives C\nend C:\\\nmkdir C:\\X\n", "line 3: unknown directive: mkdir"},
      {"drives C\ndir D:\\X\nend C:\\\n", "line 2: drive D is not among the drives"},
      {"drives C\ndir C:DOS\nend C:\\\n", "line 2: not a DOS path: C:DOS"},
      {"drives C\ndir C:\\DOS\\\nend C:\\\n", "line 2: not a DOS path: C:\\DOS\\"},
      {"drives C\ntail |DOS\nend C:\\\n", "line 2: a text must stand between | and |"},
      {"drives C\nkeyboard |\\x1|\nend C:\\\n", "line 2: \\x needs two hexadecimal digits"},
      {"drives c\nend C:\\\n", "line 1: not a drive letter: c"},
      {"drives C\n", "no end line"},
      {"end C:\\\n", "line 1: drive C is not among the drives"},
  };
  for (const ErrorCase& c : cases) {
    cases::Case parsed;
    std::string error;
    EXPECT_FALSE(cases::Parse(c.text, parsed, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
