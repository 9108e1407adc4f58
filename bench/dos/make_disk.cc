// Makes the DOS benchmark's hard disk from a fixed seed: a FAT16 partition
// on a partitioned image (IMGMOUNT -t hdd), holding a tree shaped as DOS
// disks were: a few directories of 120 to 300 subdirectories (an archive, a
// games folder), chains eight deep, and plain files in most directories.
//
// Usage: make_disk IMAGE DIRECTORIES SEED
// IMAGE must not exist; it is made as IMAGE.partial and renamed when
// complete. Needs mkfs.fat and mtools. Prints key=value lines: the counts,
// the widest directory and the deepest level.
#include "../split_mix.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/dosbox/hard_disk_image.h"

namespace {

constexpr unsigned kCylinders = 130;  // 64 MB
constexpr int kChains = 10;
constexpr int kChainDepth = 8;
constexpr size_t kLongestPath = 63;
const int kWide[] = {120, 180, 240, 300};
const char* const kStems[] = {"SRC",  "DOC",  "LIB",  "BIN",   "DATA",  "WORK", "PROJ",
                              "TEMP", "GAME", "UTIL", "BACKUP", "MUSIC", "OLD",  "PKG"};
const char* const kFiles[] = {"README.TXT", "SETUP.EXE", "MAIN.C",    "DATA.DAT",
                              "NOTES.DOC",  "RUN.BAT",   "CONFIG.SYS", "PIC.PCX"};

using Random = SplitMix;

struct Directory {
  std::string path;  // relative to the root, "/" between names
  int depth;         // 1 for a directory of the root
  std::set<std::string> names;
  bool full = false;  // no name fits below it any more
};

struct Tree {
  std::vector<Directory> dirs{{"", 0, {}}};
  long files = 0;

  // Adds a subdirectory to directory `parent`, its name at most `longest`
  // characters; its index, or `parent` when the path would be longer than
  // DOS takes (63 characters with "C:\").
  size_t Add(Random& r, size_t parent, size_t longest = 12) {
    const std::string base = dirs[parent].path;
    if (base.size() + 1 + longest > kLongestPath - 3) longest = kLongestPath - 4 - base.size();
    if (longest < 4 || longest > kLongestPath) return parent;
    std::string name;
    do {
      name = std::string(kStems[r.Below(sizeof kStems / sizeof kStems[0])]) +
             std::to_string(r.Below(1000));
      if (name.size() > 8) name.resize(8);
      if (longest >= 12 && r.Below(8) == 0) name += ".OLD";
      if (name.size() > longest) name.resize(longest);
    } while (!dirs[parent].names.insert(name).second);
    dirs.push_back({base.empty() ? name : base + "/" + name, dirs[parent].depth + 1, {}});
    return dirs.size() - 1;
  }
};

bool Run(const std::vector<std::string>& argv) {
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: make_disk IMAGE DIRECTORIES SEED\n");
    return 2;
  }
  const std::string image = argv[1];
  const long wanted = atol(argv[2]);
  Random r{strtoull(argv[3], nullptr, 10)};
  Tree t;
  for (int i = 0; i < 10; ++i) t.Add(r, 0);
  // The wide directories, one or two levels down.
  for (int width : kWide) {
    size_t at = static_cast<size_t>(1 + r.Below(10));
    if (r.Below(2) == 0) at = t.Add(r, at);
    for (int i = 0; i < width; ++i) t.Add(r, at);
  }
  for (int c = 0; c < kChains; ++c) {
    size_t at = 0;
    for (int d = 0; d < kChainDepth; ++d) at = t.Add(r, at, 6);
  }
  // The rest grows where there is room: never below the eighth level, and
  // not inside the wide directories' own entries so that they stay as wide.
  while (static_cast<long>(t.dirs.size()) - 1 < wanted) {
    const size_t parent = static_cast<size_t>(r.Below(static_cast<int>(t.dirs.size())));
    Directory& d = t.dirs[parent];
    if (d.full || d.depth >= kChainDepth - 1 || d.names.size() >= 12) continue;
    if (t.Add(r, parent) == parent) t.dirs[parent].full = true;
  }

  const std::string tree = image + ".tree";
  const std::string partial = image + ".partial";
  if (!Run({"rm", "-rf", tree, partial})) return 1;
  mkdir(tree.c_str(), 0755);
  size_t widest = 0;
  int deepest = 0;
  for (size_t i = 1; i < t.dirs.size(); ++i) {
    const std::string path = tree + "/" + t.dirs[i].path;
    if (mkdir(path.c_str(), 0755) != 0) {
      perror(path.c_str());
      return 1;
    }
  }
  for (Directory& d : t.dirs) {
    widest = std::max(widest, d.names.size());
    deepest = std::max(deepest, d.depth);
    const int count = r.Below(5);
    for (int f = 0; f < count; ++f) {
      const std::string name = kFiles[r.Below(sizeof kFiles / sizeof kFiles[0])];
      if (!d.names.insert(name).second) continue;
      FILE* out = fopen((tree + "/" + (d.path.empty() ? "" : d.path + "/") + name).c_str(), "w");
      if (out == nullptr) return 1;
      fclose(out);
      ++t.files;
    }
  }
  namespace disk = hard_disk_image;
  if (!disk::WriteEmptyDisk(partial, kCylinders) || !Run(disk::FormatCommand(partial, kCylinders))) {
    fprintf(stderr, "make_disk: cannot make the image\n");
    return 1;
  }
  setenv("MTOOLS_SKIP_CHECK", "1", 1);
  setenv("MTOOLS_NO_VFAT", "1", 1);
  std::vector<std::string> copy = {"mcopy", "-s", "-Q", "-i",
                                   partial + "@@" + std::to_string(disk::kPartitionOffset)};
  for (const std::string& name : t.dirs[0].names) {
    struct stat info;
    if (stat((tree + "/" + name).c_str(), &info) == 0) copy.push_back(tree + "/" + name);
  }
  copy.push_back("::");
  if (!Run(copy) || rename(partial.c_str(), image.c_str()) != 0) {
    fprintf(stderr, "make_disk: cannot fill the image\n");
    return 1;
  }
  if (getenv("Q_KEEP_TREE") == nullptr) Run({"rm", "-rf", tree});
  printf("directories=%zu\nfiles=%ld\nwidest=%zu\ndeepest=%d\n", t.dirs.size() - 1, t.files, widest,
         deepest);
  return 0;
}
