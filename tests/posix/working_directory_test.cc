// Where q starts: the real working directory, or, when it is gone, what
// stands nearest to it, with a line for the person. Each case moves this
// process into a directory of its own and back out.
#include "working_directory.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "temp_tree.h"

namespace {

using temp_tree::TempTree;

// Puts the process and $PWD back as they were when the test began.
class WorkingDirectory : public testing::Test {
 protected:
  void SetUp() override {
    char buffer[PATH_MAX];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    before_ = buffer;
    const char* pwd = getenv("PWD");
    hadPwd_ = pwd != nullptr;
    if (hadPwd_) pwd_ = pwd;
  }
  void TearDown() override {
    EXPECT_EQ(chdir(before_.c_str()), 0);
    if (hadPwd_) {
      setenv("PWD", pwd_.c_str(), 1);
    } else {
      unsetenv("PWD");
    }
  }
  static std::string Here() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
  }

 private:
  std::string before_;
  std::string pwd_;
  bool hadPwd_ = false;
};

TEST_F(WorkingDirectory, OneThatStandsIsTakenAsItsRealPathWithoutANote) {
  TempTree tree({{'d', "real"}, {'l', "link", "real"}});
  ASSERT_EQ(chdir(tree.Path("link").c_str()), 0);
  setenv("PWD", tree.Path("link").c_str(), 1);
  std::string start, gone, note;
  ASSERT_TRUE(working_directory::FindStart(start, gone, note));
  EXPECT_EQ(start, tree.Path("real"));
  EXPECT_EQ(gone, "");
  EXPECT_EQ(note, "");
}

// The directory q was in, a/b/c, is removed (and with it, in some cases,
// more of its ancestors) before q starts; the shell's $PWD may name it, or a
// directory made anew at its path, or somewhere else altogether. Started
// from an ancestor, typed paths are read from the path $PWD gave it.
TEST_F(WorkingDirectory, OneThatIsGoneStartsFromWhatStandsNearestAndSaysSo) {
  const struct {
    const char* name;
    const char* removed[3];  // deepest first
    bool remade;
    const char* pwd;  // relative to the tree; nullptr: no $PWD
    const char* start;
    const char* after;  // what the note says after "starting from START"
    bool readFromIt;    // typed paths are read from a/b/c
  } cases[] = {
      {"its parent stands", {"a/b/c"}, false, "a/b/c", "a/b", "", true},
      {"two levels gone", {"a/b/c", "a/b"}, false, "a/b/c", "a", "", true},
      {"all of it gone", {"a/b/c", "a/b", "a"}, false, nullptr, "", "", false},
      {"made anew, the shell names it", {"a/b/c"}, true, "a/b/c", "a/b/c", ", made anew", false},
      {"made anew, no $PWD", {"a/b/c"}, true, nullptr, "a/b", "", false},
      {"$PWD names another place", {"a/b/c"}, false, "other", "a/b", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree({{'d', "a"}, {'d', "a/b"}, {'d', "a/b/c"}, {'d', "other"}});
    const std::string gone = tree.Path("a/b/c");
    ASSERT_EQ(chdir(gone.c_str()), 0);
    for (const char* removed : c.removed) {
      if (removed != nullptr) {
        ASSERT_EQ(rmdir(tree.Path(removed).c_str()), 0) << removed;
      }
    }
    if (c.remade) tree.Add({'d', "a/b/c"});
    if (c.pwd != nullptr) {
      setenv("PWD", tree.Path(c.pwd).c_str(), 1);
    } else {
      unsetenv("PWD");
    }
    const std::string start = c.start[0] != 0 ? tree.Path(c.start) : tree.root();
    std::string found, readFrom, note;
    ASSERT_TRUE(working_directory::FindStart(found, readFrom, note));
    EXPECT_EQ(found, start);
    EXPECT_EQ(readFrom, c.readFromIt ? gone : "");
    EXPECT_EQ(Here(), start);
    EXPECT_EQ(note, "the working directory " + gone + " is gone; starting from " + start + c.after);
    ASSERT_EQ(chdir("/"), 0);
  }
}

}  // namespace
