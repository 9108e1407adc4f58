// The program q with and without reading ahead, over the same trees, in
// both orders of the walk: the same output, offers in the same order, the
// same final directories; and an Esc typed while the threads read still
// stops the walk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "q_process.h"
#include "temp_tree.h"
#include "two_drive_launch.h"

namespace {

using q_process::Launch;
using q_process::QProcess;
using temp_tree::Node;

constexpr const char* kReadingAhead = "4";  // threads, even on one core
constexpr const char* kNotReadingAhead = "0";

// Two drives of about 1,500 directories, made the same way every run: mixed
// case, upper-case twins and names a DOS path cannot carry (shown by alias),
// hidden directories, files and links, a directory of 420 subdirectories
// (more than DOS's 400 names a directory, all of which the walk takes), and AIM
// directories at every depth below the roots for a search that offers each.
struct Trees {
  std::vector<Node> nodes;
  size_t reachableAims = 0;  // what a walk that offers every AIM offers
  size_t hiddenAims = 0;     // in hidden directories, which only the nearest walk enters
};

Trees WalkTrees() {
  static const char* const kSyllables[] = {"ka", "Ro", "mi", "TE", "lu", "za", "Po", "ne"};
  Trees trees;
  std::vector<Node>& nodes = trees.nodes;
  nodes = {{'d', "c"}, {'d', "d"}, {'d', "c/wide"}};
  for (int i = 0; i < 420; ++i) {
    char name[16];
    snprintf(name, sizeof name, "c/wide/w%03d", i);
    nodes.push_back({'d', name});
    if (i % 50 == 0 || i >= 396) {
      nodes.push_back({'d', std::string(name) + "/aim" + (name + 7)});
      ++trees.reachableAims;
    }
  }
  uint32_t seed = 20260401;
  auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  std::vector<std::pair<std::string, int>> queue = {{"c", 0}, {"d", 0}};
  std::set<std::string> made;
  auto make = [&nodes, &made](char kind, const std::string& path, const std::string& target = {}) {
    if (!made.insert(path).second) return false;
    nodes.push_back({kind, path, target});
    return true;
  };
  size_t directories = 0;
  for (size_t at = 0; at < queue.size() && directories < 1100; ++at) {
    const auto [dir, depth] = queue[at];
    const uint32_t children = depth < 7 ? next(depth == 0 ? 12 : 7) : 0;
    // At most one AIM a directory, none in a root: every offer then comes
    // from a directory of its own, found by the walk below a root.
    bool aimed = depth == 0;
    for (uint32_t k = 0; k < children; ++k) {
      std::string name;
      const uint32_t syllables = 1 + next(3);
      for (uint32_t s = 0; s < syllables; ++s) name += kSyllables[next(8)];
      name += std::to_string(k);
      const std::string path = dir + "/" + name;
      if (!make('d', path)) continue;
      queue.push_back({path, depth + 1});
      ++directories;
      uint32_t kind = next(12);
      if (aimed && (kind == 1 || kind == 3)) kind = 5;
      aimed = aimed || kind == 1 || kind == 3;
      const std::string number = std::to_string(directories);
      switch (kind) {
        case 0: {  // its upper-case twin, shown by an alias
          std::string twin = name;
          for (char& c : twin) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
          if (make('d', dir + "/" + twin)) queue.push_back({dir + "/" + twin, depth + 1});
          break;
        }
        case 1:
          trees.reachableAims += make('d', dir + "/aim" + number);
          break;
        case 2:
          if (make('d', dir + "/.hid" + number)) {
            trees.hiddenAims += make('d', dir + "/.hid" + number + "/aimhidden");
          }
          break;
        case 3:
          trees.reachableAims += make('d', dir + "/aim back\\slash" + number);
          break;
        case 4:  // a link to a directory: offered, never walked through
          trees.reachableAims += make('l', dir + "/aimlink" + number, name);
          break;
        default:
          make('f', path + ".txt");
      }
    }
  }
  nodes.push_back({'d', queue.back().first + "/targetdeep"});
  return trees;
}

struct Outcome {
  std::string out;
  std::string handOff;
  bool ended = false;  // exited, not killed
  int code = -1;
};

class ReadAhead : public testing::Test {
 protected:
  ReadAhead() : trees_(WalkTrees()), tree_(trees_.nodes) {}

  // `order` is Q_ORDER: "near", outward from c/wide, or "dos", C then D.
  Launch Q(std::vector<std::string> arguments, const char* readAhead,
           const char* order = "dos") const {
    Launch launch = two_drive::Launch(tree_, std::move(arguments), "c/wide");
    launch.environment["Q_READAHEAD"] = readAhead;
    launch.environment["Q_ORDER"] = order;
    return launch;
  }
  Outcome RunQ(const std::vector<std::string>& arguments, const char* readAhead,
               const std::string& answers, const char* order = "dos") const {
    Launch launch = Q(arguments, readAhead, order);
    launch.input = answers;
    QProcess q(launch);
    const q_process::Ending ending = q.Wait();
    Outcome run;
    run.ended = ending.exited;
    run.code = ending.code;
    run.out = q.out();
    auto handOff = q_process::ReadHandOff(HandOffFile());
    if (handOff) run.handOff = handOff->hostPath + "|" + handOff->driveDirs;
    return run;
  }
  std::string HandOffFile() const { return two_drive::HandOffFile(tree_); }

  const Trees trees_;
  temp_tree::TempTree tree_;
};

// The paths offered, in order, each as its path in the tree ("c/wide/w001").
std::vector<std::string> Offered(const std::string& out, const temp_tree::TempTree& tree) {
  const std::string root = tree.Path("") + "/";
  std::vector<std::string> offered;
  for (size_t end = out.find('>'); end != std::string::npos; end = out.find('>', end + 1)) {
    const size_t start = out.rfind('\n', end);
    std::string path = out.substr(start == std::string::npos ? 0 : start + 1, end - start - 1);
    if (path.rfind(root, 0) == 0) path.erase(0, root.size());
    offered.push_back(path);
  }
  return offered;
}

size_t Depth(const std::string& path) {
  size_t depth = 0;
  for (char c : path) depth += c == '/';
  return depth;
}

// Steps from `from` to `to` (paths in the tree) up to their deepest common
// directory and down, a step into a hidden directory counting 4, as the walk
// counts it.
size_t Steps(const std::string& from, const std::string& to) {
  auto names = [](const std::string& path) {
    std::vector<std::string> out;
    std::string name;
    for (char c : path + "/") {
      if (c != '/') {
        name.push_back(c);
      } else if (!name.empty()) {
        out.push_back(name);
        name.clear();
      }
    }
    return out;
  };
  const std::vector<std::string> a = names(from);
  const std::vector<std::string> b = names(to);
  size_t common = 0;
  while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
  size_t steps = a.size() - common;
  for (size_t i = common; i < b.size(); ++i) steps += b[i][0] == '.' ? 4 : 1;
  return steps;
}

TEST_F(ReadAhead, TheWalkFindsTheSameWithAndWithoutReadingAhead) {
  const std::string everyAnswerC(4000, 'C');
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string answers;
  };
  const Case cases[] = {
      {"a miss walks every directory of both drives", {"nowhere"}, ""},
      {"every AIM offered, in the walk's order", {"aim", "/a"}, everyAnswerC},
      {"AIM offered until the answer is no", {"aim", "/a"}, "CCCCCCCCCCCCx"},
      {"a hit at the bottom of D", {"targetdeep"}, ""},
      {"two parts, each found by a walk of its own", {"w0", "aim"}, ""},
  };
  for (const char* order : {"dos", "near"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", Q_ORDER=" + order);
      const Outcome without = RunQ(c.arguments, kNotReadingAhead, c.answers, order);
      const Outcome with = RunQ(c.arguments, kReadingAhead, c.answers, order);
      EXPECT_TRUE(without.ended);
      EXPECT_TRUE(with.ended);
      EXPECT_EQ(with.code, without.code);
      EXPECT_EQ(with.out, without.out);
      EXPECT_EQ(with.handOff, without.handOff);
      EXPECT_FALSE(with.handOff.empty());
    }
  }
  // Nearest first from c/wide, by steps through the tree that holds both
  // drives side by side: every AIM reached once, those in hidden directories
  // too, none farther than the one after it.
  const Outcome near = RunQ({"aim", "/a"}, kReadingAhead, everyAnswerC, "near");
  const std::vector<std::string> nearOffers = Offered(near.out, tree_);
  EXPECT_GT(trees_.hiddenAims, 0u);
  EXPECT_EQ(nearOffers.size(), trees_.reachableAims + trees_.hiddenAims);
  for (size_t i = 1; i < nearOffers.size(); ++i) {
    const std::string& before = nearOffers[i - 1];
    const std::string& after = nearOffers[i];
    EXPECT_LE(Steps("c/wide", before), Steps("c/wide", after)) << before << " " << after;
  }
  // What the walk saw, drive by drive: every AIM it reaches, level by level,
  // the wide directory's last subdirectories too, nothing hidden.
  const Outcome all = RunQ({"aim", "/a"}, kReadingAhead, everyAnswerC);
  const std::vector<std::string> offered = Offered(all.out, tree_);
  EXPECT_GT(trees_.reachableAims, 50u);
  EXPECT_EQ(offered.size(), trees_.reachableAims);
  for (size_t i = 1; i < offered.size(); ++i) {
    const std::string& before = offered[i - 1];
    const std::string& after = offered[i];
    EXPECT_TRUE(before[0] < after[0] || (before[0] == after[0] && Depth(before) <= Depth(after)))
        << before << " " << after;
  }
  EXPECT_NE(all.out.find(tree_.Path("c/wide/w397/aimw397") + ">"), std::string::npos);
  EXPECT_NE(all.out.find(tree_.Path("c/wide/w419/aimw419") + ">"), std::string::npos);
  EXPECT_EQ(all.out.find("aimhidden"), std::string::npos);
  EXPECT_NE(all.out.find("/aim back\\slash"), std::string::npos);  // an aliased AIM
  EXPECT_NE(RunQ({"targetdeep"}, kReadingAhead, "").handOff.find("/targetdeep|"),
            std::string::npos);
}

TEST_F(ReadAhead, AnEscTypedWhileTheThreadsReadStopsTheWalk) {
  // The first offer comes from the walk below a root, when the threads have
  // started; the walk then goes on past it and meets the Esc. Drive by drive
  // (the walk outward from c/wide meets the next offer before the Esc).
  for (const char* readAhead : {kReadingAhead, kNotReadingAhead}) {
    SCOPED_TRACE(readAhead);
    QProcess q(Q({"aim", "/a"}, readAhead));
    ASSERT_TRUE(q.WaitForOutput(">")) << q.out();
    ASSERT_TRUE(q.WaitForLocalModes(ISIG, 0));
    q.Type("c\x1b");
    const q_process::Ending ending = q.Wait();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, 1);
    EXPECT_EQ(Offered(q.out(), tree_).size(), 1u) << q.out();
    const std::string aborted = "Directory Search Aborted\n";
    ASSERT_GE(q.out().size(), aborted.size());
    EXPECT_EQ(q.out().substr(q.out().size() - aborted.size()), aborted);
    auto handOff = q_process::ReadHandOff(HandOffFile());
    ASSERT_TRUE(handOff);
    EXPECT_EQ(handOff->hostPath, tree_.Path("c/wide"));
  }
}

}  // namespace
