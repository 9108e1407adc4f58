// Names of every length through the host listing, which upper-cases and
// checks them eight bytes at a time: a byte a DOS path cannot carry is found
// wherever it stands in a name, so the name is shown by its alias. And one
// reader's directories one after another, each opened from a directory it
// holds, never through a link: every listing is of the directory its path
// names, or of none.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "held_directories.h"
#include "host_listing.h"
#include "host_names.h"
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

// Each step reads one path (relative to the tree) with the same reader,
// after the steps before it, and shows what it listed, or "error"; once
// with openat2 and once a name at a time, as on a kernel without it.
// The walk's paths are upper-cased eight bytes at a time: each byte at
// either side of a to z, and beyond ASCII, in every place of a word and of
// the bytes after the last whole word.
TEST(HostListing, UpperAsciiChangesOnlyAToZWhereverTheyStand) {
  const unsigned char edges[] = {'`', 'a', 'm', 'z', '{', '@', 'A', 'Z', '[', 0x00, 0x7f,
                                 0x80, 0xe1, 0xfa, 0xc1, 0xff, '/', '\\'};
  for (size_t length = 0; length <= 19; ++length) {
    for (size_t at = 0; at < length; ++at) {
      for (unsigned char edge : edges) {
        std::string from(length, 'q');
        from[at] = static_cast<char>(edge);
        std::string expected = from;
        for (char& c : expected) {
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        std::string to(length, '#');
        host_names::UpperAscii(from.data(), length, to.data());
        EXPECT_EQ(to, expected) << "length " << length << ", byte " << int{edge} << " at " << at;
      }
    }
  }
}

TEST(HostListing, EachDirectoryReadAfterAnotherIsTheOneItsPathNames) {
  struct Step {
    const char* path;
    const char* listed;
    const char* remove = nullptr;  // removed after this step
  };
  const Step steps[] = {
      {"top/link/a", "error"},   // through a link: never followed
      {"real/a", "X"},           //
      {"real/b", "Y"},           // a sibling: from real, held
      {"real/a/x", ""},          // below a sibling of the one before
      {"top/c", "Z"},            //
      {"top/l2", "error"},       // a sibling that is a link
      {"top/link", "error"},     // and one that leads out of the tree
      {"top/c/z", ""},           // below the one read last
      {"top/c/z/../../c", "error"},  // a path that goes up is no listing's
      {"top/c/./z", "error"},        // nor one with a dot
      {"gone/d1", "", "gone/d1"},
      {"gone/d2", "W"},      // the one before was removed meanwhile
      {"top", "C,L2,LINK"},  // a parent of one read before
  };
  for (const bool openat2 : {true, false}) {
    SCOPED_TRACE(openat2 ? "openat2" : "a name at a time");
    held_directories::UseOpenat2(openat2);
    temp_tree::TempTree tree({{'d', "real"},      {'d', "real/a"},         {'d', "real/a/x"},
                              {'d', "real/b"},    {'d', "real/b/y"},       {'d', "top"},
                              {'l', "top/link", "../real"},                {'d', "top/c"},
                              {'d', "top/c/z"},   {'l', "top/l2", "c"},    {'d', "c"},
                              {'d', "c/decoy"},   {'d', "gone"},           {'d', "gone/d1"},
                              {'d', "gone/d2"},   {'d', "gone/d2/w"}});
    host_listing::Reader reader;
    host_listing::SystemPoints none;
    host_listing::Listing listing;
    for (const Step& step : steps) {
      SCOPED_TRACE(step.path);
      std::string listed;
      if (reader.Read(tree.Path(step.path), none, listing) != 0) {
        listed = "error";
      } else {
        for (const host_listing::Item& item : listing.items) {
          if (!listed.empty()) listed += ",";
          listed += listing.Presented(item);
        }
      }
      EXPECT_EQ(listed, step.listed);
      if (step.remove != nullptr) {
        ASSERT_EQ(rmdir(tree.Path(step.remove).c_str()), 0);
      }
    }
  }
  held_directories::UseOpenat2(true);
}

// A breadth-first walk reads a whole level of directories before it reads
// the first one's subdirectories: each of those is still opened by its one
// name from its parent's descriptor, so it is the subdirectory of the
// directory that was listed, even where another now stands at the parent's
// path (a lookup by path would read that one's).
TEST(HostListing, ASubdirectoryIsOpenedFromItsParentListedALevelBefore) {
  std::vector<temp_tree::Node> nodes = {{'d', "new"}, {'d', "new/x"}, {'d', "new/x/decoy"}};
  constexpr int kParents = 40;
  for (int i = 0; i < kParents; ++i) {
    const std::string parent = "p" + std::to_string(10 + i);
    nodes.push_back({'d', parent});
    nodes.push_back({'d', parent + "/x"});
    nodes.push_back({'d', parent + "/x/listed"});
  }
  temp_tree::TempTree tree(nodes);
  held_directories::SetRoots({tree.root()});
  host_listing::Reader reader;
  host_listing::SystemPoints none;
  host_listing::Listing listing;
  for (int i = 0; i < kParents; ++i) {
    ASSERT_EQ(reader.Read(tree.Path("p" + std::to_string(10 + i)), none, listing), 0);
  }
  ASSERT_EQ(rename(tree.Path("p10").c_str(), tree.Path("moved").c_str()), 0);
  ASSERT_EQ(rename(tree.Path("new").c_str(), tree.Path("p10").c_str()), 0);
  for (const int i : {0, kParents - 1}) {
    SCOPED_TRACE(i);
    ASSERT_EQ(reader.Read(tree.Path("p" + std::to_string(10 + i) + "/x"), none, listing), 0);
    ASSERT_EQ(listing.items.size(), 1u);
    EXPECT_EQ(listing.Presented(listing.items[0]), "LISTED");
  }
  held_directories::SetRoots({});
}

// A directory listed, then moved away and another put in its place: a
// reading that expects the one listed finds nothing there; one expecting
// nothing in particular reads what stands there now.
TEST(HostListing, ADirectoryPutInThePlaceOfTheOneListedIsNotRead) {
  temp_tree::TempTree tree({{'d', "top"}, {'d', "top/a"}, {'d', "top/a/mine"}, {'d', "other"},
                            {'d', "other/theirs"}});
  host_listing::Reader reader;
  host_listing::SystemPoints none;
  host_listing::Listing top, listing;
  ASSERT_EQ(reader.Read(tree.Path("top"), none, top), 0);
  ASSERT_EQ(top.items.size(), 1u);
  const held_directories::Identity seen = top.IdentityOf(top.items[0]);
  ASSERT_EQ(reader.Read(tree.Path("top/a"), none, listing, &seen), 0);
  EXPECT_EQ(listing.items.size(), 1u);
  ASSERT_EQ(rename(tree.Path("top/a").c_str(), tree.Path("moved").c_str()), 0);
  ASSERT_EQ(rename(tree.Path("other").c_str(), tree.Path("top/a").c_str()), 0);
  EXPECT_NE(reader.Read(tree.Path("top/a"), none, listing, &seen), 0);
  EXPECT_TRUE(listing.items.empty());
  ASSERT_EQ(reader.Read(tree.Path("top/a"), none, listing), 0);
  ASSERT_EQ(listing.items.size(), 1u);
  EXPECT_EQ(listing.Presented(listing.items[0]), "THEIRS");
}

}  // namespace
