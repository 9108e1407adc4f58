// The walk when memory runs out: q ends by itself, with status 1 and one
// line that says so, never by a signal or a walk that skipped what it could
// not hold. The limit is that of the process's address space (ulimit -v).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "q_process.h"
#include "temp_tree.h"

namespace {

using q_process::Launch;
using q_process::QProcess;
using temp_tree::Node;
using temp_tree::TempTree;

constexpr const char* kOutOfMemory = "q: the walk ran out of memory\n";

struct Outcome {
  q_process::Ending ending;
  std::string err;
};

Outcome MissUnder(const TempTree& tree, size_t kib, const char* threads = "0") {
  Launch launch;
  launch.arguments = {"nowhere"};
  launch.directory = tree.root();
  launch.environment = {{"Q_DRIVES", "C=" + tree.root()}, {"Q_READAHEAD", threads}};
  launch.terminal = false;
  launch.addressSpaceKiB = kib;
  QProcess q(launch);
  const q_process::Ending ending = q.Wait();
  return Outcome{ending, q.err()};
}

// The least address space (in steps of 1 MiB) in which q walks a tiny tree
// to its end: what q needs before the walk holds anything.
size_t Floor() {
  TempTree tiny({{'d', "a"}});
  for (size_t kib = 4096; kib < (1u << 20); kib += 1024) {
    const Outcome run = MissUnder(tiny, kib);
    if (run.ending.exited && run.ending.code == 1 && run.err != kOutOfMemory) return kib;
  }
  return 0;
}

// Directories with long names below a root of one, so that the walk (not
// the start, which lists the root) holds megabytes.
std::vector<Node> LongNames() {
  std::vector<Node> nodes = {{'d', "top"}};
  for (int i = 0; i < 1500; ++i) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%05d", i);
    const std::string name = "top/" + (prefix + std::string(240, 'x'));
    nodes.push_back({'d', name});
    for (int k = 0; k < 3; ++k) {
      nodes.push_back({'d', name + "/" + std::to_string(k) + name.substr(4)});
    }
  }
  return nodes;
}

// From the floor up, each run either runs out of memory, saying so, or
// walks the whole tree to its miss; both are seen.
TEST(WalkMemory, RunningOutEndsTheRunWithStatusOneAndOneLine) {
  const size_t floor = Floor();
  ASSERT_NE(floor, 0u);
  TempTree tree(LongNames());
  // Reading ahead on four threads, each limit is met wherever the memory
  // runs out first, on the walk's thread or on one that reads ahead.
  for (const char* threads : {"0", "4"}) {
    SCOPED_TRACE(std::string("Q_READAHEAD=") + threads);
    int outOfMemory = 0;
    bool walkedWhole = false;
    for (size_t kib = floor; kib < floor + 64 * 1024 && !walkedWhole; kib += 1024) {
      SCOPED_TRACE(std::to_string(kib) + " KiB");
      const Outcome run = MissUnder(tree, kib, threads);
      ASSERT_TRUE(run.ending.exited) << "signal " << run.ending.signal;
      EXPECT_EQ(run.ending.code, 1);
      ASSERT_FALSE(run.err.empty());
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
      if (run.err == kOutOfMemory) {
        ++outOfMemory;
      } else {
        EXPECT_NE(run.err.find("nowhere"), std::string::npos) << run.err;
        walkedWhole = true;
      }
    }
    EXPECT_GT(outOfMemory, 0);
    EXPECT_TRUE(walkedWhole);
  }
}

// The threads that read ahead need little beyond what the walk needs: a
// little more room than the walk takes alone suffices with eight of them,
// and a thread that runs out of memory only stops reading ahead.
TEST(WalkMemory, TheThreadsThatReadAheadNeedLittleMoreThanTheWalk) {
  const size_t floor = Floor();
  ASSERT_NE(floor, 0u);
  TempTree tree(LongNames());
  size_t alone = 0;
  for (size_t kib = floor; kib < floor + 64 * 1024 && alone == 0; kib += 1024) {
    if (MissUnder(tree, kib).err != kOutOfMemory) alone = kib;
  }
  ASSERT_NE(alone, 0u);
  for (size_t more : {8 * 1024, 16 * 1024}) {
    SCOPED_TRACE(std::to_string(alone) + " + " + std::to_string(more) + " KiB");
    const Outcome run = MissUnder(tree, alone + more, "8");
    ASSERT_TRUE(run.ending.exited) << "signal " << run.ending.signal;
    EXPECT_EQ(run.ending.code, 1);
    EXPECT_NE(run.err.find("nowhere"), std::string::npos) << run.err;
  }
}

// From the least address space in which the program loads at all up to
// where it walks a small tree whole, with the read-ahead's threads as a
// user gets them: every run ends by itself, never by a signal; one that
// cannot start says so in one line with status 2.
TEST(WalkMemory, RunningOutAtStartEndsWithStatusTwoAndOneLine) {
  TempTree tree({{'d', "a"}, {'d', "a/b"}, {'d', "c"}});
  int startFailed = 0;
  bool loaded = false;
  bool walked = false;
  for (size_t kib = 4096; kib < 64 * 1024 && !walked; kib += 32) {
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    Launch launch;
    launch.arguments = {"nowhere"};
    launch.directory = tree.root();
    launch.environment = {{"Q_DRIVES", "C=" + tree.root()}};
    launch.terminal = false;
    launch.addressSpaceKiB = kib;
    QProcess q(launch);
    const q_process::Ending ending = q.Wait();
    // Below some size the system's loader itself fails, by a signal or
    // with status 127, before any of q runs.
    if (!loaded && !ending.exited) continue;
    loaded = true;
    ASSERT_TRUE(ending.exited) << "signal " << ending.signal << ": " << q.err();
    if (ending.code == 127) continue;
    ASSERT_FALSE(q.err().empty());
    EXPECT_EQ(q.err().find('\n'), q.err().size() - 1) << q.err();
    if (ending.code == 2) {
      EXPECT_EQ(q.err(), "q: out of memory at start\n");
      ++startFailed;
      continue;
    }
    EXPECT_EQ(ending.code, 1);
    walked = q.err() != kOutOfMemory;
  }
  EXPECT_GT(startFailed, 0);
  EXPECT_TRUE(walked);
}

}  // namespace
