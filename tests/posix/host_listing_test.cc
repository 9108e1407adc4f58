// Names of every length through the host listing, which upper-cases and
// checks them eight bytes at a time: a byte a DOS path cannot carry is found
// wherever it stands in a name, so the name is shown by its alias.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_storage.h"
#include "storage.h"
#include "temp_tree.h"

namespace {

TEST(HostListing, ANameACannotCarryIsFoundWhereverTheByteStands) {
  struct Case {
    const char* host;
    const char* shown;
  };
  const Case cases[] = {
      {"\tabcdefgh", "ABCDEF~1"},                     // first byte
      {"abcdefg\t", "ABCDEF~1"},                      // 8th and last
      {"abcdefgh\t", "ABCDEF~1"},                     // 9th and last
      {"abcdefghijklmno\\", "ABCDEF~1"},              // 16th and last
      {"abcdefghijklmnop\\q", "ABCDEF~1"},            // 17th of 18
      {"abcdefghijklmnopqrstuvw\x7f", "ABCDEF~1"},    // 24th and last
      {"abcdefghijklmnopqrstuvwx\x01y", "ABCDEF~1"},  // 25th of 26
      {"x\x1fy", "XY~1"},
      {"trailing ", "TRAILI~1"},
      {" leading", "LEADIN~1"},
  };
  // Plain names of many lengths around each: none of them may be aliased,
  // and all are upper-cased to their last byte.
  const std::vector<std::string> plain = {
      "a", "abcdefg", "abcdefgz", "ab_de.gzz", "mixedCase_LONG_name", "z\xC3\xA9z\xC3\xA9z"};
  temp_tree::TempTree tree;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string dir = "d" + std::to_string(i);
    tree.Add({'d', dir});
    tree.Add({'d', dir + "/" + cases[i].host});
    for (const std::string& name : plain) tree.Add({'d', dir + "/" + name});
  }
  std::string error;
  ASSERT_TRUE(host_storage::ConfigureDrives(("C=" + tree.root()).c_str(), error)) << error;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    std::vector<storage::Entry> entries;
    ASSERT_EQ(storage::List(3, {"D" + std::to_string(i)}, entries), 0);
    std::vector<std::string> names;
    for (const storage::Entry& entry : entries) names.emplace_back(entry.name);
    std::vector<std::string> expected = {"A",
                                         "ABCDEFG",
                                         "ABCDEFGZ",
                                         "AB_DE.GZZ",
                                         "MIXEDCASE_LONG_NAME",
                                         "Z\xC3\x89Z\xC3\x89Z",
                                         cases[i].shown};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
  }
}

}  // namespace
