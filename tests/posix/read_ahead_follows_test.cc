// The host's read-ahead under the core: the directories it reads are the
// ones the core queued, in the core's order, and no others, whatever the
// core's rules made of the tree. The core runs here on the emulated machine
// over the host storage and a scripted console, so the walk is the real
// one and every listing can be recorded.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/record/search_state.h"
#include "host_storage.h"
#include "machine.h"
#include "scripted_console.h"
#include "simulated_program.h"
#include "temp_tree.h"

namespace {

using temp_tree::Node;
using temp_tree::TempTree;

struct Walked {
  std::vector<std::string> listed;     // every listing of the run, in order
  std::vector<std::string> readAhead;  // what the read-ahead read, in the order it claimed it
  std::vector<std::string> queued;     // what the core said it queued, in order
  std::string output;                  // what the miss wrote
};

// A miss over the whole of drive C, with `threads` reading ahead and the
// queue's ring held to `queueBytes` (0: as large as it grows), searched by
// `plan` from `start` (a DOS path).
Walked MissOver(const TempTree& tree, const char* threads, uint32_t queueBytes,
                SearchPlan plan = SearchPlan::kDriveByDrive, const char* start = "C:\\") {
  setenv("Q_READAHEAD", threads, 1);
  std::string error;
  EXPECT_TRUE(host_storage::ConfigureDrives(("C=" + tree.root()).c_str(), error)) << error;
  machine::Reset();
  EXPECT_EQ(machine::ChangeDirectory(start), 0) << start;
  ResetSearchState();
  state.dirQueue.limit = queueBytes;
  scripted_console::Reset();
  scripted_console::RedirectStdout();
  scripted_console::ChooseSearchPlan(plan);
  scripted_console::SetRawTail("NOWHERE\r");
  host_storage::RecordWalk(true);
  const scripted_console::ProgramEnd end = simulated_program::Run();
  EXPECT_EQ(end.ending, scripted_console::Ending::kEndProgram);
  Walked walked{host_storage::ListedRecorded(), host_storage::ReadAheadRecorded(),
                host_storage::QueuedRecorded(), scripted_console::Output()};
  host_storage::RecordWalk(false);
  host_storage::ForgetListings();
  unsetenv("Q_READAHEAD");
  state.dirQueue.limit = 0;
  return walked;
}

// The walk's own listings: everything after the last listing of the root,
// the deep search's root scan (the quick look lists the root too).
std::vector<std::string> BelowTheRoot(const Walked& walked, const TempTree& tree) {
  size_t from = 0;
  for (size_t i = 0; i < walked.listed.size(); ++i) {
    if (walked.listed[i] == tree.root()) from = i + 1;
  }
  return std::vector<std::string>(walked.listed.begin() + static_cast<long>(from),
                                  walked.listed.end());
}

// Wide, deep, hidden, files and links: what the core walks is decided by
// its rules alone (every subdirectory, none hidden, no link followed), and
// the read-ahead reads exactly that, in order.
TEST(ReadAheadUnderTheCore, ReadsWhatTheCoreQueuedInItsOrder) {
  std::vector<Node> nodes = {{'d', "wide"},        {'d', "a"},
                             {'d', "a/b"},         {'d', "a/b/c"},
                             {'d', "a/.hidden"},   {'d', "a/.hidden/in"},
                             {'f', "a/file"},      {'l', "a/link", ".."},
                             {'d', "z"},           {'d', "z/Mixed Case"},
                             {'d', "z/mixed case"}};
  for (int i = 0; i < 450; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "wide/w%03d", i);
    nodes.push_back({'d', name});
    if (i % 149 == 0) nodes.push_back({'d', std::string(name) + "/under"});
  }
  TempTree tree(nodes);
  for (const char* threads : {"4", "0"}) {
    SCOPED_TRACE(std::string("Q_READAHEAD=") + threads);
    const Walked walked = MissOver(tree, threads, 0);
    const std::vector<std::string> walk = BelowTheRoot(walked, tree);
    EXPECT_EQ(walked.output, "");
    EXPECT_GT(walk.size(), 450u);
    EXPECT_EQ(walked.readAhead, walk);
    EXPECT_EQ(walked.queued, walk);
    EXPECT_EQ(walk.back(), tree.Path("wide/w447/under"));
  }
}

// The core holds its queue to a small ring (as Q.COM's is): 8,000
// directories wait after the root, past the 5,000 the queue always holds,
// so it drops what does not fit; the read-ahead, told only what was kept,
// reads none of what was dropped.
TEST(ReadAheadUnderTheCore, ReadsNothingTheCoreDropped) {
  std::vector<Node> nodes;
  for (int i = 0; i < 8000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "d%04d", i);
    nodes.push_back({'d', name});
    nodes.push_back({'d', std::string(name) + "/x"});
  }
  TempTree tree(nodes);
  const Walked walked = MissOver(tree, "4", 48000);
  const std::vector<std::string> walk = BelowTheRoot(walked, tree);
  EXPECT_GT(state.dirQueue.dropped, 0);
  EXPECT_EQ(walked.output, "Not every directory searched: not enough memory\r\n");
  EXPECT_GT(walk.size(), 8000u);
  EXPECT_LT(walk.size(), 16000u);
  EXPECT_EQ(walked.readAhead, walk);
  EXPECT_EQ(walked.queued, walk);
}

// The host's own plan walks outward from where the search stands: the
// subtree below it, then each ancestor's without what was walked. Each of
// those walks begins below the root, and the read-ahead still reads what
// the core queued, in its order, and the core lists exactly that.
TEST(ReadAheadUnderTheCore, FollowsAWalkThatWidensOutward) {
  TempTree tree({{'d', "a"},
                 {'d', "a/b"},
                 {'d', "a/b/c"},
                 {'d', "a/b/c/d"},
                 {'d', "a/b/e"},
                 {'d', "a/x"},
                 {'d', "a/x/y"},
                 {'d', "k"},
                 {'d', "k/l"},
                 {'d', "k/l/m"},
                 {'d', "a/.hid"},
                 {'f', "a/b/file"}});
  const Walked walked = MissOver(tree, "4", 0, SearchPlan::kNearestFirst, "C:\\A\\B");
  EXPECT_EQ(walked.output, "");
  ASSERT_FALSE(walked.queued.empty());
  EXPECT_EQ(walked.readAhead, walked.queued);
  std::vector<std::string> listedOfQueued;
  for (const std::string& listed : walked.listed) {
    if (std::find(walked.queued.begin(), walked.queued.end(), listed) != walked.queued.end()) {
      listedOfQueued.push_back(listed);
    }
  }
  EXPECT_EQ(listedOfQueued, walked.queued);
  // Below A\B first, then A's other subtree, then the root's.
  EXPECT_EQ(walked.queued.front(), tree.Path("a/b/c"));
  EXPECT_EQ(walked.queued.back(), tree.Path("k/l/m"));
}

}  // namespace
