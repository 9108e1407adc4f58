// The practical limit of one thread: a bare breadth-first walk of a tree.
//
// Usage: bare_walk [-c] ROOT PREFIX
// Lists ROOT and every directory below it level by level, each directory with
// one open and its getdents64 reads, the type from d_type (fstatat only where
// a file system leaves it unknown), and a FIFO of paths; nothing is sorted,
// stat'ed or matched beyond that. Stops at the first directory whose name
// begins with PREFIX in any case and prints its path; otherwise walks
// everything and prints nothing. Names that begin with "." are passed over,
// as Q passes over hidden names. -c writes the number of directories listed
// to standard error. Exit status: 0 found, 1 not found, 2 bad usage.
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <deque>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
  bool count = false;
  int first = 1;
  if (argc > 1 && strcmp(argv[1], "-c") == 0) {
    count = true;
    first = 2;
  }
  if (argc - first != 2) {
    fprintf(stderr, "usage: bare_walk [-c] ROOT PREFIX\n");
    return 2;
  }
  const char* prefix = argv[first + 1];
  const size_t prefixLength = strlen(prefix);

  static char buffer[64 * 1024];
  std::deque<std::string> queue;
  queue.emplace_back(argv[first]);
  uint64_t listed = 0;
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
        if (strncasecmp(entry->d_name, prefix, prefixLength) == 0) {
          printf("%s\n", path.c_str());
          if (count) fprintf(stderr, "%llu\n", static_cast<unsigned long long>(listed));
          return 0;
        }
        queue.push_back(std::move(path));
      }
    }
    close(fd);
  }
  if (count) fprintf(stderr, "%llu\n", static_cast<unsigned long long>(listed));
  return 1;
}
