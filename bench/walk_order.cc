// Prints the directories of a tree in the order a breadth-first walk lists
// them, so the runner can tell how far each walker gets before a hit.
//
// Usage: walk_order [-q] ROOT
// One path a line, relative to ROOT ("" for ROOT itself), in listing order:
// the order the file system returns, which bfs and bare_walk follow. With -q,
// in Q's order instead: each directory's subdirectories sorted by the name Q
// presents (a to z upper-cased, then byte order), and no more of them than Q
// records (400 names a directory, "." and ".." among them below the root).
// Names that begin with "." are passed over, as by Q and bare_walk. Not timed.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

std::string Presented(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const bool qOrder = argc == 3 && strcmp(argv[1], "-q") == 0;
  if (argc != (qOrder ? 3 : 2)) {
    fprintf(stderr, "usage: walk_order [-q] ROOT\n");
    return 2;
  }
  const std::string root = argv[argc - 1];
  std::deque<std::string> queue{""};
  while (!queue.empty()) {
    std::string dir = std::move(queue.front());
    queue.pop_front();
    DIR* d = opendir(dir.empty() ? root.c_str() : (root + "/" + dir).c_str());
    if (d == nullptr) continue;
    printf("%s\n", dir.c_str());
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      struct stat st;
      if (e->d_type == DT_DIR ||
          (e->d_type == DT_UNKNOWN && fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(st.st_mode))) {
        names.emplace_back(e->d_name);
      }
    }
    closedir(d);
    if (qOrder) {
      std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Presented(a) < Presented(b);
      });
      const size_t limit = dir.empty() ? 400 : 398;
      if (names.size() > limit) names.resize(limit);
    }
    for (const std::string& name : names) queue.push_back(dir.empty() ? name : dir + "/" + name);
  }
  return 0;
}
