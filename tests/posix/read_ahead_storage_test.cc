// Reading ahead as the host storage does it, in-process: a directory read
// ahead gives what that reading saw, even when it has changed since; read at
// once, it gives what is there.
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host_storage.h"
#include "storage.h"
#include "temp_tree.h"

namespace {

constexpr int kC = 3;

std::string Names(const storage::Components& dir) {
  std::vector<storage::Entry> entries;
  EXPECT_EQ(storage::List(kC, dir, entries), 0);
  std::string names;
  for (const storage::Entry& entry : entries) names += std::string(entry.name) + " ";
  return names;
}

class ReadAheadStorage : public testing::Test {
 protected:
  // The threads end with the walk, so that nothing runs on into a test
  // that forks.
  void TearDown() override {
    unsetenv("Q_READAHEAD");
    host_storage::ForgetListings();
  }
};

TEST_F(ReadAheadStorage, ADirectoryReadAheadGivesWhatItsReadingSaw) {
  temp_tree::TempTree tree({{'d', "a"}, {'d', "a/x"}, {'d', "b"}, {'d', "b/y"}});
  struct Case {
    const char* readAhead;
    const char* listedB;
  };
  const Case cases[] = {
      {"4", "Y "},       // read ahead before the change
      {"0", "LATE Y "},  // read when asked for, after it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readAhead);
    setenv("Q_READAHEAD", c.readAhead, 1);
    std::string error;
    ASSERT_TRUE(host_storage::ConfigureDrives(("C=" + tree.root()).c_str(), error)) << error;
    EXPECT_EQ(Names({}), "A B ");
    storage::WalkQueued(kC, "", "A");
    storage::WalkQueued(kC, "", "B");
    const uint64_t before = host_storage::DirectoriesOpened();
    // The walk's first request below the root: the threads start and read
    // A and B, the two directories the walk said it queued.
    ASSERT_TRUE(storage::ExpectWalkListing(kC, "A"));
    if (c.readAhead[0] != '0') {
      for (int wait = 0; wait < 2000 && host_storage::DirectoriesOpened() - before < 2; ++wait) {
        usleep(5000);
      }
      ASSERT_EQ(host_storage::DirectoriesOpened() - before, 2u);
    }
    ASSERT_EQ(mkdir(tree.Path("b/late").c_str(), 0755), 0);
    EXPECT_EQ(Names({"A"}), "X ");
    storage::WalkQueued(kC, "A", "X");
    ASSERT_TRUE(storage::ExpectWalkListing(kC, "B"));
    EXPECT_EQ(Names({"B"}), c.listedB);
    storage::WalkQueued(kC, "B", "Y");
    // A and B were not read again: besides them only X and Y, which the
    // walk now expects, may have been read (ahead).
    EXPECT_LE(host_storage::DirectoriesOpened() - before, 4u);
    ASSERT_EQ(rmdir(tree.Path("b/late").c_str()), 0);
  }
}

// A walk may begin below a root, as one that widens outward from where the
// person stands does: its first listing, which no walk expected, begins it,
// and what a walk abandoned before still expected (here more than the
// expectation looks past) stands no longer in its way.
TEST_F(ReadAheadStorage, AWalkMayBeginBelowARoot) {
  std::vector<temp_tree::Node> nodes = {{'d', "a"}, {'d', "a/x"}, {'d', "a/x/deep"}};
  for (int i = 0; i < 300; ++i) nodes.push_back({'d', "s" + std::to_string(1000 + i)});
  temp_tree::TempTree tree(nodes);
  setenv("Q_READAHEAD", "4", 1);
  std::string error;
  ASSERT_TRUE(host_storage::ConfigureDrives(("C=" + tree.root()).c_str(), error)) << error;
  std::vector<storage::Entry> root;
  ASSERT_EQ(storage::List(kC, {}, root), 0);
  for (const storage::Entry& entry : root) storage::WalkQueued(kC, "", entry.name);
  // The walk of the root is abandoned; another begins at A\X.
  EXPECT_FALSE(storage::ExpectWalkListing(kC, "A\\X"));
  EXPECT_EQ(Names({"A", "X"}), "DEEP ");
  storage::WalkQueued(kC, "A\\X", "DEEP");
  EXPECT_TRUE(storage::ExpectWalkListing(kC, "A\\X\\DEEP"));
  EXPECT_EQ(Names({"A", "X", "DEEP"}), "");
}

// Threads start only where they pay: a walk that ends within its first
// 31 listings (a near hit) reads nothing ahead, and on two cores a walk whose
// listings come from the cache reads nothing ahead at all, however long.
TEST_F(ReadAheadStorage, NoThreadReadsAheadWhereItWouldNotPay) {
  std::vector<temp_tree::Node> nodes;
  for (int i = 0; i < 80; ++i) nodes.push_back({'d', "s" + std::to_string(1000 + i)});
  temp_tree::TempTree tree(nodes);
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  struct Case {
    const char* what;
    int cores;   // 0: as the process has them
    int listed;  // below the root, in which nothing may be read ahead
  };
  const Case cases[] = {
      {"the first listings", 0, 30},
      {"two cores, warm", 2, 79},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.cores != 0) {
      cpu_set_t two;
      CPU_ZERO(&two);
      for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < c.cores; ++cpu) {
        if (CPU_ISSET(cpu, &before)) {
          CPU_SET(cpu, &two);
          ++kept;
        }
      }
      ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    }
    unsetenv("Q_READAHEAD");
    std::string error;
    ASSERT_TRUE(host_storage::ConfigureDrives(("C=" + tree.root()).c_str(), error)) << error;
    std::vector<storage::Entry> root;
    ASSERT_EQ(storage::List(kC, {}, root), 0);
    std::vector<std::string> names;
    for (const storage::Entry& entry : root) names.emplace_back(entry.name);
    for (const std::string& name : names) storage::WalkQueued(kC, "", name);
    const uint64_t opened = host_storage::DirectoriesOpened();
    for (int i = 0; i < c.listed; ++i) {
      ASSERT_TRUE(storage::ExpectWalkListing(kC, names[i]));
      EXPECT_EQ(Names({names[i]}), "");
    }
    // Time enough for threads, had any started, to read the rest.
    usleep(100000);
    EXPECT_EQ(host_storage::DirectoriesOpened() - opened, static_cast<uint64_t>(c.listed));
    host_storage::ForgetListings();
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  }
}

}  // namespace
