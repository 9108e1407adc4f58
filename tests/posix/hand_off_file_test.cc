// The hand-off file: a record replaces whatever the file held, whole, so a
// shell that reads it never sees the tail of an older, longer one.
#include "hand_off_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "temp_tree.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(HandOffFile, ARecordReplacesWhatTheFileHeldWhole) {
  temp_tree::TempTree tree({{'f', "cwd"}});
  const std::string path = tree.Path("cwd");
  for (const std::string& held : {std::string(), std::string("/a/much/longer/path/than/this\n"),
                                  std::string(5000, 'x')}) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << held;
    std::string error;
    const int fd = hand_off_file::Open(path.c_str(), error);
    ASSERT_GE(fd, 0) << error;
    EXPECT_TRUE(hand_off_file::Write(fd, "/b\n", error)) << error;
    EXPECT_EQ(Read(path), "/b\n") << held.size() << " bytes held";
  }
}

// Opening looks and creates nothing: a name that is not there stays so.
TEST(HandOffFile, OpeningAMissingNameFailsAndCreatesNothing) {
  temp_tree::TempTree tree;
  const std::string path = tree.Path("none");
  std::string error;
  EXPECT_EQ(hand_off_file::Open(path.c_str(), error), -1);
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_FALSE(std::ifstream(path).good());
}

}  // namespace
