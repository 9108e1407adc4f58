// Small host trees for the POSIX tests, made in a fresh temporary directory
// and removed again.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace temp_tree {

// One line per entry: "d NAME" a directory, "f NAME" a plain file,
// "l NAME TARGET" a symbolic link; NAME is relative, parents come first.
// Names are taken as they stand, so a test can give any bytes.
struct Node {
  char kind;
  std::string name;
  std::string target = {};
};

class TempTree {
 public:
  explicit TempTree(const std::vector<Node>& nodes = {});
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  void Add(const Node& node);
  // The real absolute path of the tree's top, and of a path inside it.
  const std::string& root() const { return root_; }
  std::string Path(const std::string& relative) const;

 private:
  std::string root_;
};

// Runs `body` as an unprivileged user (nobody) in a forked child when the
// tests run as root, in-process otherwise; its value comes back, or -1 when
// the child could not be made or did not end normally.
int AsUnprivileged(const std::function<int()>& body);

}  // namespace temp_tree
