// Nearest by steps through the real tree, as a developer meets it: a home
// (drive C) inside the whole disk (drive D), each case run in both orders,
// and in the nearest order through every way of asking (the plain run, the
// offers of /A, --list, which Tab reads), which must give the same first
// answer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

#include "q_process.h"
#include "temp_tree.h"
#include "two_drive_launch.h"

namespace {

using q_process::Launch;
using q_process::QProcess;

constexpr const char* kHome = "home/u";

// A home of projects inside a small disk: names that a walk of the home
// meets before the nearer ones, and names at the disk's top beside one deep
// in the home.
const char* const kDirectories[] = {
    "etc/systemd",
    "srv",
    "home/u/srv",
    "usr/share/webapps",
    "home/u/Public",
    "home/u/bin",
    "home/u/webapps",
    "home/u/go/pkg/mod/github.com/systemd",
    "home/u/src/web/src/components/Button",
    "home/u/src/web/public",
    "home/u/src/web/node_modules/autoprefixer/src",
    "home/u/src/api/bin",
    "home/u/src/api/internal/handlers",
    "home/u/src/ml/.venv",
    "home/u/src/ml/src/ml/models",
    "home/u/src/ml/.venv/lib/numpy",
    "home/u/src/ml/.venv/lib/site-packages",
    "home/u/numpy",
    "home/u/src/web/.git/objects",
    // A monorepo whose work tree ignores node_modules/ (a build as deep as
    // its packages' with only the first step counted farther), a cache
    // tagged as one, and a tree outside any work tree whose .gitignore is
    // no one's.
    "home/u/src/mono/node_modules/x/build",
    "home/u/src/mono/packages/app/out/build",
    "home/u/work/cache/x/assets",
    "home/u/work/site/a/assets",
    "home/u/plain/node_modules/x/dist",
    "home/u/plain/packages/app/dist",
};

// Files written with what they hold.
const char* const kFiles[][2] = {
    {"home/u/src/mono/.gitignore", "node_modules/\n"},
    {"home/u/work/cache/CACHEDIR.TAG", "Signature: 8a477f597d28d172789f06886806bc55\n"},
    {"home/u/plain/.gitignore", "node_modules/\n"},
};

std::vector<temp_tree::Node> Tree() {
  std::vector<temp_tree::Node> nodes;
  std::set<std::string> made;
  for (const std::string path : kDirectories) {
    for (size_t end = path.find('/'); ; end = path.find('/', end + 1)) {
      const std::string part = path.substr(0, end);
      if (made.insert(part).second) nodes.push_back({'d', part});
      if (end == std::string::npos) break;
    }
  }
  nodes.push_back({'f', "home/u/src/web/README.md"});
  for (const auto& file : kFiles) nodes.push_back({'f', file[0]});
  return nodes;
}

// The files' texts, and the monorepo made a git work tree as git makes one.
void Furnish(const temp_tree::TempTree& tree) {
  for (const auto& file : kFiles) std::ofstream(tree.Path(file[0])) << file[1];
  const std::string init = "git init -q '" + tree.Path("home/u/src/mono") + "'";
  if (std::system(init.c_str()) != 0) throw std::runtime_error("git init failed");
}

struct Case {
  const char* name;
  const char* from;  // below the tree's top
  std::vector<std::string> typed;
  const char* nearest;  // where the nearest order ends (status 0); nullptr: it stays, status 1
  const char* dos;      // where Q_ORDER=dos ends; nullptr: it stays
  int dosStatus;
  const char* said;  // standard error in the nearest order
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"AnAncestorByItsName", "home/u/src/web/src/components/Button", {"src"},
     "home/u/src/web/src", "home/u/src", 0, ""},
    {"TheProjectsOwnBeforeTheHomes", "home/u/src/web/src/components/Button", {"public"},
     "home/u/src/web/public", "home/u/Public", 0, ""},
    {"ASiblingProjectsName", "home/u/src/api/internal/handlers", {"bin"}, "home/u/src/api/bin",
     "home/u/bin", 0, ""},
    {"ANameAtTheTopBeforeOneDeepInTheHome", kHome, {"systemd"}, "etc/systemd",
     "home/u/go/pkg/mod/github.com/systemd", 0, ""},
    {"ADotNameThreeLevelsUp", "home/u/src/ml/src/ml/models", {".venv"}, "home/u/src/ml/.venv",
     nullptr, 1, ""},
    {"TheProjectsSrcBeforeOneInNodeModules", "home/u/src/web/public", {"src"},
     "home/u/src/web/src", "home/u/src", 0, ""},
    {"ATypedPathThatIsNoneIsSearchedInsideWhatIs", kHome, {"@/usr/webap"}, "usr/share/webapps",
     "home/u/webapps", 1, ""},
    {"ATypedDirectoryIsTheAnswerEverywhere", kHome, {"@/srv"}, "srv", "srv", 0, ""},
    {"AFileIsNoDirectory", "home/u/src/web", {"README.md"}, nullptr, nullptr, 1,
     "q: README.md: not a directory\n"},
    {"AHiddenTreeIsWalked", "home/u/src/ml", {"site-packages"},
     "home/u/src/ml/.venv/lib/site-packages", nullptr, 1, ""},
    {"AHiddenTreeComesAfterOneInPlainSight", "home/u/src/ml", {"numpy"}, "home/u/numpy",
     "home/u/numpy", 0, ""},
    {"ARepositorysRecordsAreNeverWalked", "home/u/src/web", {"objects"}, nullptr, nullptr, 1,
     "q: no directory found for objects\n"},
    {"WhatTheWorkTreeIgnoresCountsFartherEveryStep", "home/u/src/mono", {"build"},
     "home/u/src/mono/packages/app/out/build", "home/u/src/mono/node_modules/x/build", 0, ""},
    {"WhatACacheTagMarksCountsFarther", "home/u/work", {"assets"}, "home/u/work/site/a/assets",
     "home/u/work/cache/x/assets", 0, ""},
    {"OutsideAWorkTreeAGitignoreIsNoOnes", "home/u/plain", {"dist"},
     "home/u/plain/node_modules/x/dist", "home/u/plain/node_modules/x/dist", 0, ""},
    {"BareQAtTheHomeGoesUpAsCdDoes", kHome, {}, "home", "home/u", 0, ""},
    {"ATypoNamesTheNearestSpelling", "home/u/src/api", {"hanlders"}, nullptr, nullptr, 1,
     "q: no directory found for hanlders\n"
     "q: nearest by spelling: @/home/u/src/api/internal/handlers\n"},
};

class NearestBySteps : public testing::TestWithParam<Case> {
 protected:
  NearestBySteps() : tree_(Tree()) { Furnish(tree_); }

  // "@" stands for the tree's top in a case's texts.
  std::string Real(const std::string& text) const {
    std::string out = text;
    for (size_t at = out.find('@'); at != std::string::npos; at = out.find('@', at + 1)) {
      out.replace(at, 1, tree_.root());
    }
    return out;
  }

  Launch Q(std::vector<std::string> typed, const char* order) const {
    for (std::string& argument : typed) argument = Real(argument);
    Launch launch = two_drive::Launch(tree_, std::move(typed), GetParam().from);
    launch.environment["Q_DRIVES"] = "C=" + tree_.Path(kHome) + ";D=" + tree_.root();
    launch.environment["Q_ORDER"] = order;
    return launch;
  }

  std::string Ends(const char* where) const {
    return tree_.Path(where != nullptr ? where : GetParam().from);
  }

  temp_tree::TempTree tree_;
};

// A run that stays hands over where it stood, or nothing at all.
TEST_P(NearestBySteps, EndsWhereMeantInBothOrders) {
  const Case& c = GetParam();
  for (const char* order : {"near", "dos"}) {
    SCOPED_TRACE(std::string("Q_ORDER=") + order);
    const bool near = std::string(order) == "near";
    const char* meant = near ? c.nearest : c.dos;
    QProcess q(Q(c.typed, order));
    const q_process::Ending ending = q.Wait();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, near ? (meant != nullptr ? 0 : 1) : c.dosStatus);
    const std::string ended = two_drive::EndedIn(tree_);
    if (meant != nullptr || ended != "(no hand-off)") {
      EXPECT_EQ(ended, Ends(meant));
    }
    if (near) {
      EXPECT_EQ(q.err(), Real(c.said));
    }
  }
}

// The cases that go somewhere by a search, for the ways of asking that offer
// its matches.
class FirstAnswer : public NearestBySteps {};

TEST_P(FirstAnswer, IsTheSameInTheOffersAndTheList) {
  const Case& c = GetParam();
  const std::string meant = Ends(c.nearest);
  std::vector<std::string> listing = c.typed;
  listing.insert(listing.begin(), "--list");
  QProcess list(Q(listing, "near"));
  list.Wait();
  EXPECT_EQ(list.out().substr(0, list.out().find('\n')), meant) << "--list, which Tab reads";
  std::vector<std::string> offers = c.typed;
  offers.push_back("/a");
  Launch launch = Q(offers, "near");
  launch.input = "y";  // y enters the first offer
  QProcess offered(launch);
  offered.Wait();
  EXPECT_EQ(two_drive::EndedIn(tree_), meant) << "the first offer of /a";
}

std::string CaseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

std::vector<Case> CasesThatGoSomewhere() {
  std::vector<Case> going;
  for (const Case& c : kCases) {
    if (c.nearest != nullptr && !c.typed.empty()) going.push_back(c);
  }
  return going;
}

INSTANTIATE_TEST_SUITE_P(DeveloperHome, NearestBySteps, testing::ValuesIn(kCases), CaseName);
INSTANTIATE_TEST_SUITE_P(DeveloperHome, FirstAnswer, testing::ValuesIn(CasesThatGoSomewhere()),
                         CaseName);

}  // namespace
