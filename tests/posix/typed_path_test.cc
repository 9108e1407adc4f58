// Typed paths read as cd reads them: the lexical walk of "." and "..", what
// counts as written as a path, the shell's logical directory and the longest
// part of a path that can be entered.
#include "typed_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "temp_tree.h"

namespace {

using temp_tree::TempTree;

// The reading is done on the text alone, with no tree made, so the paths need not exist. "/a/b"
// with "c/../../d/" adds c, takes c and then b away, adds d and drops the last slash: "/a/d". A
// ".." at the root stays there, and "..." is an ordinary name.
TEST(TypedPath, DotsTakeAwayTheNameBeforeThemAsCdDoes) {
  const struct {
    const char* from;
    const char* typed;
    const char* path;
  } cases[] = {
      {"/home/u", "src", "/home/u/src"},
      {"/home/u", "../v", "/home/v"},
      {"/home/u", "", "/home/u"},
      {"/home/u", ".", "/home/u"},
      {"/home/u", "/b/./c//d/..", "/b/c"},
      {"/home/u", "/", "/"},
      {"/", "../..", "/"},
      {"/a", "x/../../..", "/"},
      {"/a/b", "c/../../d/", "/a/d"},
      {"/a", "...", "/a/..."},
      {"/a", "b c/..", "/a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(typed_path::Lexical(c.from, c.typed), c.path) << c.from << " + " << c.typed;
  }
}

// What decides is the whole first name, not whether there is a slash: "/", "~", "." or ".." must
// stand alone or be followed by a slash. So "src/lib" is no path, nor are "~user" and "..src".
TEST(TypedPath, IsWrittenAsAPathWhenItBeginsWhereCdBegins) {
  const struct {
    const char* typed;
    bool path;
  } cases[] = {
      {"/", true},       {"/usr", true},    {"~", true},     {"~/src", true},
      {".", true},       {"..", true},      {"./src", true}, {"../src", true},
      {"src", false},    {".config", false}, {"~user", false}, {"...", false},
      {"src/lib", false}, {"", false},      {"~src", false}, {"..src", false},
  };
  for (const auto& c : cases) EXPECT_EQ(typed_path::WrittenAsPath(c.typed), c.path) << c.typed;
}

// The shell's $PWD is taken when it names the directory q stands in,
// through links as the shell went; anything else is not the shell's own.
TEST(TypedPath, TheLogicalDirectoryIsPwdOnlyWhenItNamesTheSameDirectory) {
  TempTree tree({{'d', "real"}, {'d', "other"}, {'l', "link", "real"}, {'d', "real/sub"}});
  const std::string real = tree.Path("real");
  const std::string link = tree.Path("link");
  const struct {
    const char* name;
    std::string pwd;
    // Stands for an unset PWD, which a std::string cannot hold; pwd is then not used.
    bool isNull;
    std::string logical;
  } cases[] = {
      {"a link to it", link, false, link},
      {"the real path", real, false, real},
      {"another directory", tree.Path("other"), false, real},
      {"a relative path", "link", false, real},
      {"dots that name it", link + "/sub/..", false, real},
      {"a path that is gone", tree.Path("gone"), false, real},
      {"no PWD", "", true, real},
  };
  for (const auto& c : cases) {
    // The second argument is the directory stood in, and also the answer whenever PWD is refused.
    // Dots are refused even where they lead back to it, as in link/sub/...
    EXPECT_EQ(typed_path::LogicalWorkingDirectory(c.isNull ? nullptr : c.pwd.c_str(), real),
              c.logical)
        << c.name;
  }
}

TEST(TypedPath, TheLongestEnteredPartStopsBeforeWhatIsNoDirectory) {
  // a/up leads back to the tree's top, so a/up/a is a again; the result must keep the path as
  // typed, not as resolved.
  TempTree tree({{'d', "a"}, {'d', "a/b"}, {'f', "a/file"}, {'l', "a/up", ".."}});
  const struct {
    const char* name;
    std::string path;
    std::string longest;
    // The names that could not be entered, in path order.
    std::vector<std::string> rest;
  } cases[] = {
      {"all of it", tree.Path("a/b"), tree.Path("a/b"), {}},
      {"names that are not there", tree.Path("a/b/c/d"), tree.Path("a/b"), {"c", "d"}},
      {"a file in the way", tree.Path("a/file/x"), tree.Path("a"), {"file", "x"}},
      {"through a link", tree.Path("a/up/a/none"), tree.Path("a/up/a"), {"none"}},
      {"nothing below the root", "/q-typed-path-none/x", "/", {"q-typed-path-none", "x"}},
  };
  for (const auto& c : cases) {
    // Filled beforehand, so that a call that only appends, or leaves it alone when all was
    // entered, fails.
    std::vector<std::string> rest{"left over"};
    EXPECT_EQ(typed_path::LongestEntered(c.path, rest), c.longest) << c.name;
    EXPECT_EQ(rest, c.rest) << c.name;
  }
}

}  // namespace
