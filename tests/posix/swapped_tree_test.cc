// A tree changed under the walk by someone else: a directory swapped for a
// link to a place outside every drive, over and over, while q walks. No
// listing q makes, and no directory it hands over, may lie outside the tree.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "q_process.h"
#include "temp_tree.h"

namespace {

using q_process::Launch;
using q_process::QProcess;

constexpr int kWalks = 200;
// Siblings of the swapped directory, listed between it and its own
// subdirectory: the swap has that long to happen.
constexpr int kSiblings = 60;

// Swaps `a` and `b` (a directory and a link) atomically, until killed.
class Swapper {
 public:
  Swapper(const std::string& a, const std::string& b) {
    pid_ = fork();
    if (pid_ == 0) {
      for (;;) renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    }
  }
  ~Swapper() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

class SwappedTree : public testing::Test {
 protected:
  SwappedTree() {
    // c/aaa/b is the tree's; outside/b/SECRETNAME is not, and parking holds
    // the link that takes aaa's place now and again.
    tree_.Add({'d', "c"});
    tree_.Add({'d', "c/start"});
    tree_.Add({'d', "c/aaa"});
    tree_.Add({'d', "c/aaa/b"});
    tree_.Add({'d', "c/aaa/b/inside"});
    for (int i = 0; i < kSiblings; ++i) tree_.Add({'d', "c/s" + std::to_string(1000 + i)});
    tree_.Add({'d', "outside"});
    tree_.Add({'d', "outside/b"});
    tree_.Add({'d', "outside/b/SECRETNAME"});
    tree_.Add({'d', "parking"});
    tree_.Add({'l', "parking/aaa", tree_.Path("outside")});
  }

  Launch Q(std::vector<std::string> arguments, const char* readAhead) const {
    Launch launch;
    launch.arguments = std::move(arguments);
    launch.directory = tree_.Path("c/start");
    launch.terminal = false;
    launch.environment = {{"Q_DRIVES", "C=" + tree_.Path("c")},
                          {"Q_READAHEAD", readAhead},
                          {"Q_PROGRESS", "0"}};
    return launch;
  }

  // Makes the hand-off file empty, as the shell function does.
  std::string HandOffFile() const {
    const std::string file = tree_.Path("hand-off");
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
    return file;
  }

  // Runs `kWalks` walks of each kind with the tree swapping under them;
  // returns how many found or entered the name that lies outside.
  void Walks(const char* readAhead) {
    Swapper swapper(tree_.Path("c/aaa"), tree_.Path("parking/aaa"));
    ASSERT_TRUE(swapper.Running());
    int listedOutside = 0, handedOutside = 0, endedBadly = 0;
    for (int walk = 0; walk < kWalks; ++walk) {
      {
        QProcess q(Q({"--list", "secretname"}, readAhead));
        const q_process::Ending ending = q.Wait();
        endedBadly += !ending.exited || (ending.code != 0 && ending.code != 1);
        listedOutside += q.out().find("SECRETNAME") != std::string::npos;
      }
      Launch launch = Q({"secretname"}, readAhead);
      launch.environment["Q_CWD_FILE"] = HandOffFile();
      QProcess q(launch);
      const q_process::Ending ending = q.Wait();
      endedBadly += !ending.exited || (ending.code != 0 && ending.code != 1);
      const auto handOff = q_process::ReadHandOff(tree_.Path("hand-off"));
      handedOutside += handOff && handOff->hostPath.find("SECRETNAME") != std::string::npos;
    }
    EXPECT_EQ(listedOutside, 0) << "of " << kWalks << " listings";
    EXPECT_EQ(handedOutside, 0) << "of " << kWalks << " hand-offs";
    EXPECT_EQ(endedBadly, 0);
  }

  temp_tree::TempTree tree_;
};

TEST_F(SwappedTree, NoWalkWithoutReadAheadListsOrEntersWhatALinkLeadsTo) { Walks("0"); }

// What q found, swapped for a link between its finding and its end: the
// hand-off, which the shell's cd will look up again, is checked from the
// drive's root as q's end writes it, and names nothing when its path no
// longer leads to what was found. q waits at the gate (slow_directories.cc,
// the directory named "gate") while the test swaps c/sub for the link.
TEST_F(SwappedTree, AHandOffWhosePathWasSwappedForALinkStaysWhereItWas) {
  tree_.Add({'d', "c/sub"});
  tree_.Add({'d', "c/sub/gate"});
  tree_.Add({'d', "outside/sub"});
  tree_.Add({'d', "outside/sub/gate"});
  tree_.Add({'l', "parking/sub", tree_.Path("outside/sub")});
  const std::string fifo = tree_.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "swapped at the end" : "left as it was");
    Launch launch = Q({"sub", "gate"}, "0");
    launch.environment["Q_CWD_FILE"] = HandOffFile();
    launch.environment["LD_PRELOAD"] = Q_SLOW_DIRECTORIES;
    launch.environment["SLOW_DIRECTORIES_GATE"] = fifo;
    launch.environment["SLOW_DIRECTORIES_MS"] = "0";
    QProcess q(launch);
    const bool waited = q.WaitAtGate(fifo);
    if (swapped) {
      ASSERT_EQ(renameat2(AT_FDCWD, tree_.Path("c/sub").c_str(), AT_FDCWD,
                          tree_.Path("parking/sub").c_str(), RENAME_EXCHANGE),
                0);
    }
    q.OpenGate();
    const q_process::Ending ending = q.Wait();
    EXPECT_TRUE(waited) << "q never opened what it hands over";
    const auto handOff = q_process::ReadHandOff(tree_.Path("hand-off"));
    ASSERT_TRUE(handOff.has_value());
    EXPECT_TRUE(ending.exited);
    if (swapped) {
      EXPECT_EQ(ending.code, 1);
      EXPECT_EQ(handOff->hostPath, "");
      EXPECT_EQ(q.err(), "q: " + tree_.Path("c/sub/gate") + " changed while q looked; staying here\n");
      ASSERT_EQ(renameat2(AT_FDCWD, tree_.Path("c/sub").c_str(), AT_FDCWD,
                          tree_.Path("parking/sub").c_str(), RENAME_EXCHANGE),
                0);
    } else {
      EXPECT_EQ(ending.code, 0);
      EXPECT_EQ(handOff->hostPath, tree_.Path("c/sub/gate"));
      EXPECT_EQ(q.err(), "");
    }
  }
}

TEST_F(SwappedTree, NoWalkWithReadAheadListsOrEntersWhatALinkLeadsTo) { Walks("4"); }

}  // namespace
