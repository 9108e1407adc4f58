// Makes and removes the temporary trees of the POSIX tests.
#include "temp_tree.h"

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace temp_tree {

TempTree::TempTree(const std::vector<Node>& nodes) {
  std::string pattern = (std::filesystem::temp_directory_path() / "q-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Readable by all, so that a test that drops to an unprivileged user can
  // still reach what it made.
  chmod(pattern.c_str(), 0755);
  char* real = realpath(pattern.c_str(), nullptr);
  root_ = real;
  free(real);
  for (const Node& node : nodes) Add(node);
}

TempTree::~TempTree() {
  std::error_code ignored;
  // Directories a test locked must be opened again before they can go.
  for (auto it = std::filesystem::recursive_directory_iterator(
           root_, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0755);
  }
  chmod(root_.c_str(), 0755);
  std::filesystem::remove_all(root_, ignored);
}

std::string TempTree::Path(const std::string& relative) const {
  return relative.empty() ? root_ : root_ + "/" + relative;
}

void TempTree::Add(const Node& node) {
  std::string path = Path(node.name);
  int ok = 0;
  switch (node.kind) {
    case 'd':
      ok = mkdir(path.c_str(), 0755);
      break;
    case 'f': {
      int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      ok = fd < 0 ? -1 : close(fd);
      break;
    }
    case 'l':
      ok = symlink(node.target.c_str(), path.c_str());
      break;
    default:
      ok = -1;
  }
  if (ok != 0) throw std::runtime_error("cannot make " + path);
}

int AsUnprivileged(const std::function<int()>& body) {
  if (geteuid() != 0) return body();
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(250);
    _exit(body() & 0xFF);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace temp_tree
