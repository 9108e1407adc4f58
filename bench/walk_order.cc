// Prints the directories of a tree in the order a breadth-first walk lists
// them, so the runner can tell how far each walker gets before a hit.
//
// Usage: walk_order [-q] [-x] ROOT
// One path a line, relative to ROOT ("" for ROOT itself), in listing order:
// the order the file system returns, which bfs and bare_walk follow. With -q,
// in Q's order instead: each directory's subdirectories sorted by the name Q
// presents (a to z upper-cased, then byte order). With -x, directories on
// another file system than ROOT's are left out, as bfs -xdev and fd
// --one-file-system leave them. Names that begin with "." are passed over, as
// by every walker the benchmark times. Not timed.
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
  bool qOrder = false, oneDevice = false;
  int at = 1;
  for (; at < argc - 1; ++at) {
    if (strcmp(argv[at], "-q") == 0) {
      qOrder = true;
    } else if (strcmp(argv[at], "-x") == 0) {
      oneDevice = true;
    } else {
      break;
    }
  }
  if (at != argc - 1) {
    fprintf(stderr, "usage: walk_order [-q] [-x] ROOT\n");
    return 2;
  }
  const std::string root = argv[at];
  struct stat rootStat;
  if (stat(root.c_str(), &rootStat) != 0) {
    perror(root.c_str());
    return 1;
  }
  std::deque<std::string> queue{""};
  while (!queue.empty()) {
    std::string dir = std::move(queue.front());
    queue.pop_front();
    DIR* d = opendir(dir.empty() ? root.c_str() : (root == "/" ? "/" + dir : root + "/" + dir).c_str());
    if (d == nullptr) continue;
    struct stat here;
    if (oneDevice && (fstat(dirfd(d), &here) != 0 || here.st_dev != rootStat.st_dev)) {
      closedir(d);
      continue;
    }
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
    }
    for (const std::string& name : names) queue.push_back(dir.empty() ? name : dir + "/" + name);
  }
  return 0;
}
