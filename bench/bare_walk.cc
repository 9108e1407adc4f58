// The practical limit of one thread: a bare breadth-first walk of a tree.
//
// Usage: bare_walk [-c] [-p] ROOT PREFIX
// Lists ROOT and every directory below it level by level, each directory with
// one open and its getdents64 reads, the type from d_type (fstatat only where
// a file system leaves it unknown), and a FIFO; nothing is sorted, stat'ed or
// matched beyond that. Stops at the first directory whose name begins with
// PREFIX in any case and prints its path; otherwise walks everything and
// prints nothing. Names that begin with "." are passed over, as Q passes over
// hidden names. -c writes the number of directories listed to standard error.
// Exit status: 0 found, 1 not found, 2 bad usage.
//
// Without -p each directory is opened by its whole path, which the kernel
// looks up name by name from the root. With -p it is opened by its one name
// from its parent's descriptor: a directory's descriptor is kept while its
// subdirectories wait in the FIFO (they lie next to each other there) and
// closed once the last is opened, up to kHeld held at once; a directory
// listed when that many are held keeps none, and its subdirectories are
// opened by their path below the nearest ancestor still held. That is the
// least path lookup a breadth-first walk can do.
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <vector>

namespace {

struct LinuxDirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

bool IsDirectory(int dirFd, const LinuxDirent64* entry) {
  if (entry->d_type != DT_UNKNOWN) return entry->d_type == DT_DIR;
  struct stat st;
  return fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

char buffer[64 * 1024];
uint64_t listed = 0;
bool count = false;

int Found(const std::string& path) {
  printf("%s\n", path.c_str());
  if (count) fprintf(stderr, "%llu\n", static_cast<unsigned long long>(listed));
  return 0;
}

int NotFound() {
  if (count) fprintf(stderr, "%llu\n", static_cast<unsigned long long>(listed));
  return 1;
}

// The walk by whole paths.
int WalkByPath(const char* root, const char* prefix, size_t prefixLength) {
  std::deque<std::string> queue;
  queue.emplace_back(root);
  while (!queue.empty()) {
    std::string dir = std::move(queue.front());
    queue.pop_front();
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    ++listed;
    for (;;) {
      long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (long at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
        at += entry->d_reclen;
        if (entry->d_name[0] == '.' || !IsDirectory(fd, entry)) continue;
        std::string path = dir + "/" + entry->d_name;
        if (strncasecmp(entry->d_name, prefix, prefixLength) == 0) return Found(path);
        queue.push_back(std::move(path));
      }
    }
    close(fd);
  }
  return NotFound();
}

// The walk from parents' descriptors: a node a directory, its name in one
// arena, the FIFO the nodes' indices in the order they were met.
struct Node {
  uint32_t parent;
  uint32_t name;
  uint16_t length;
  int fd = -1;
  uint32_t waiting = 0;  // subdirectories not yet opened
};

constexpr size_t kHeld = 4096;

int WalkFromParents(const char* root, const char* prefix, size_t prefixLength) {
  std::vector<Node> nodes;
  std::string names;
  nodes.push_back(Node{0, 0, 0});
  size_t held = 0;
  auto pathOf = [&](uint32_t i) {
    std::vector<uint32_t> chain;
    for (; i != 0; i = nodes[i].parent) chain.push_back(i);
    std::string path(root);
    for (size_t k = chain.size(); k-- > 0;) {
      path += '/';
      path.append(names, nodes[chain[k]].name, nodes[chain[k]].length);
    }
    return path;
  };
  // What is below the nearest held ancestor of node i, and that ancestor's
  // descriptor (-1: none; the path is then from the root's own).
  std::string relative;
  for (size_t next = 0; next < nodes.size(); ++next) {
    int fd;
    uint32_t parent = nodes[next].parent;
    if (next == 0) {
      fd = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
      uint32_t anchor = parent;
      relative.assign(names, nodes[next].name, nodes[next].length);
      while (nodes[anchor].fd < 0 && anchor != 0) {
        relative.insert(0, "/");
        relative.insert(0, names, nodes[anchor].name, nodes[anchor].length);
        anchor = nodes[anchor].parent;
      }
      if (nodes[anchor].fd >= 0) {
        fd = openat(nodes[anchor].fd, relative.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      } else {
        fd = open((std::string(root) + "/" + relative).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      }
      if (--nodes[parent].waiting == 0 && nodes[parent].fd >= 0) {
        close(nodes[parent].fd);
        nodes[parent].fd = -1;
        --held;
      }
    }
    if (fd < 0) continue;
    ++listed;
    uint32_t found = 0;
    for (;;) {
      long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (long at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
        at += entry->d_reclen;
        if (entry->d_name[0] == '.' || !IsDirectory(fd, entry)) continue;
        const size_t length = strlen(entry->d_name);
        nodes.push_back(Node{static_cast<uint32_t>(next), static_cast<uint32_t>(names.size()),
                             static_cast<uint16_t>(length)});
        names.append(entry->d_name, length);
        ++found;
        if (strncasecmp(entry->d_name, prefix, prefixLength) == 0) {
          return Found(pathOf(static_cast<uint32_t>(nodes.size() - 1)));
        }
      }
    }
    nodes[next].waiting = found;
    if (found != 0 && held < kHeld) {
      nodes[next].fd = fd;
      ++held;
    } else {
      close(fd);
    }
  }
  return NotFound();
}

}  // namespace

int main(int argc, char** argv) {
  bool fromParents = false;
  int first = 1;
  for (; first < argc && argv[first][0] == '-' && argv[first][1] != 0; ++first) {
    if (strcmp(argv[first], "-c") == 0) {
      count = true;
    } else if (strcmp(argv[first], "-p") == 0) {
      fromParents = true;
    } else {
      break;
    }
  }
  if (argc - first != 2) {
    fprintf(stderr, "usage: bare_walk [-c] [-p] ROOT PREFIX\n");
    return 2;
  }
  const char* prefix = argv[first + 1];
  const size_t prefixLength = strlen(prefix);
  if (fromParents) {
    // The held descriptors and a few more.
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < kHeld + 64 && limit.rlim_max >= kHeld + 64) {
      limit.rlim_cur = kHeld + 64;
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    return WalkFromParents(argv[first], prefix, prefixLength);
  }
  return WalkByPath(argv[first], prefix, prefixLength);
}
