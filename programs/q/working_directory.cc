// Finding where to start when the working directory may have gone.
#include "working_directory.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace working_directory {
namespace {

std::string RealDirectory(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  std::string found = real != nullptr ? real : "";
  free(real);
  struct stat st;
  if (!found.empty() && (stat(found.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) found.clear();
  return found;
}

// The path the working directory had: Linux still names a removed one,
// with " (deleted)" after it.
std::string FormerPath() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/cwd", buffer, sizeof buffer - 1);
  if (length <= 0) return "";
  std::string path(buffer, static_cast<size_t>(length));
  const std::string kDeleted = " (deleted)";
  if (path.size() > kDeleted.size() &&
      path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
    path.resize(path.size() - kDeleted.size());
  }
  return path[0] == '/' ? path : "";
}

}  // namespace

bool FindStart(std::string& start, std::string& gone, std::string& note) {
  note.clear();
  gone.clear();
  char* working = getcwd(nullptr, 0);
  if (working != nullptr) {
    start = RealDirectory(working);
    free(working);
    if (!start.empty()) return true;
  }
  if (errno != ENOENT) {
    note = std::string("cannot read the working directory: ") + strerror(errno);
    return false;
  }
  // Gone. The shell's $PWD names where it stands; that is taken when a
  // directory stands there again (made anew under the same name) and it is
  // the path the process had, as far as the system still tells it.
  const char* pwd = getenv("PWD");
  const std::string former = FormerPath();
  const std::string shellSays = pwd != nullptr && pwd[0] == '/' ? RealDirectory(pwd) : "";
  const std::string was = !former.empty() ? former : (pwd != nullptr && pwd[0] == '/' ? pwd : "");
  if (was.empty()) {
    note = "the working directory is gone, and nothing tells where it was";
    return false;
  }
  if (!shellSays.empty() && (former.empty() || shellSays == former)) {
    start = shellSays;
  } else {
    std::string ancestor = was;
    while (start.empty() && ancestor.size() > 1) {
      const size_t slash = ancestor.rfind('/');
      ancestor.resize(slash == 0 ? 1 : slash);
      start = RealDirectory(ancestor);
    }
    if (start.empty()) start = "/";
    // The shell's name for it, which cd reads paths from.
    if (pwd != nullptr && pwd[0] == '/' && (former.empty() || former == pwd)) gone = pwd;
  }
  if (chdir(start.c_str()) != 0) {
    note = "the working directory " + was + " is gone, and so is " + start;
    return false;
  }
  note = "the working directory " + was + " is gone; starting from " + start +
         (start == was ? ", made anew" : "");
  return true;
}

}  // namespace working_directory
