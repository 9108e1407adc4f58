// Makes one benchmark tree from a fixed seed: the same count and seed give the
// same names, shape and target on every machine.
//
// Usage: make_tree DIR DIRECTORIES SEED
//        make_tree --dos DIRECTORIES SEED
// DIR must not exist; the tree is built in DIR.partial and renamed to DIR when
// complete, so an interrupted run never leaves a tree that looks finished. On
// success it prints key=value lines about the tree (counts, the target's path
// relative to DIR, the quick-look start directory) for the runner to keep.
// With --dos it makes nothing and prints the directories of a tree of the
// same growth for a FAT image, one path a line, parents first: DOS names (1
// to 8 letters and digits), no archives, no files, no target.
//
// Shape, as a real disk tends to look: breadth-first growth in which about
// four directories in ten have subdirectories, six on average (up to 40); a
// few "archive" directories with 200 to 398 subdirectories and 700 to 1,000
// entries with their files; a few files in most directories; names of 3 to 20
// characters in mixed case, unique within a directory whatever their case.
// No directory has more than 398 subdirectories: with "." and ".." the walk
// records 400 names a directory, so Q walks the same directories as its peers.
// One target, named with a prefix found nowhere else, sits four levels down.
#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// The fixed names. No generated name contains "zqv" in any case, so a prefix
// starting with it is found only where it was put.
const char kTargetName[] = "ZqvHitDeep";
const char kHitPrefix[] = "zqvhit";
const char kMissName[] = "zqvmiss";

const int kMaxSubdirs = 398;
const int kMaxEntries = 1000;

// splitmix64: its output is fixed by its definition, unlike the standard
// library's distributions, so a seed gives the same tree everywhere.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
  bool Chance(double p) { return Unit() < p; }
};

struct Node {
  int parent;
  int depth;
  std::string name;
  std::vector<int> children;
  int files = 0;
};

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return out;
}

// A word of lower-case letters, with vowels often enough to look like a name.
std::string Word(Random& r, int length) {
  static const char kConsonants[] = "bcdfghjklmnprstvwxyz";
  static const char kVowels[] = "aeiou";
  std::string w;
  for (int i = 0; i < length; ++i) {
    bool vowel = (i % 2 == 1) ? r.Chance(0.8) : r.Chance(0.15);
    w += vowel ? kVowels[r.Below(5)] : kConsonants[r.Below(20)];
  }
  return w;
}

int NameLength(Random& r) {
  // Mostly 5 to 12 characters, sometimes as short as 3 or as long as 20.
  int roll = r.Below(100);
  if (roll < 10) return r.Between(3, 4);
  if (roll < 85) return r.Between(5, 12);
  return r.Between(13, 20);
}

std::string DirectoryName(Random& r) {
  int length = NameLength(r);
  std::string name;
  switch (r.Below(6)) {
    case 0:  // lower case: "include"
      name = Word(r, length);
      break;
    case 1:  // capitalised: "Documents"
      name = Word(r, length);
      name[0] = static_cast<char>(toupper(name[0]));
      break;
    case 2: {  // camel case: "OldPhotos"
      int first = std::max(1, length / 2);
      name = Word(r, first) + Word(r, std::max(1, length - first));
      name[0] = static_cast<char>(toupper(name[0]));
      name[first] = static_cast<char>(toupper(name[first]));
      break;
    }
    case 3:  // upper case: "SRC"
      name = Word(r, length);
      for (char& c : name) c = static_cast<char>(toupper(c));
      break;
    case 4: {  // a word, a separator and digits: "build-2019", "v1_2"
      int digits = std::min(4, std::max(1, length / 3));
      name = Word(r, std::max(1, length - digits - 1));
      name += "-_."[r.Below(3)];
      for (int i = 0; i < digits; ++i) name += static_cast<char>('0' + r.Below(10));
      break;
    }
    default: {  // mixed letters and digits: "x86Lib2"
      name = Word(r, length);
      for (char& c : name) {
        if (r.Chance(0.2)) c = static_cast<char>(toupper(c));
        else if (r.Chance(0.1)) c = static_cast<char>('0' + r.Below(10));
      }
      break;
    }
  }
  if (name.size() > 20) name.resize(20);
  return name;
}

std::string DosName(Random& r) {
  static const char kCharacters[] = "ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789_";
  std::string name = Word(r, r.Between(3, 8));
  for (char& c : name) c = r.Chance(0.1) ? kCharacters[r.Below(36)] : static_cast<char>(toupper(c));
  return name;
}

std::string FileName(Random& r) {
  static const char* const kExtensions[] = {"txt", "c", "h", "md", "png", "json",
                                            "cfg", "dat", "o", "log", "jpg", "html"};
  return Word(r, NameLength(r)) + "." + kExtensions[r.Below(12)];
}

enum class Kind { kDirectory, kFile, kDos };

// A name not yet taken in its directory, in any case, and free of the prefix
// that marks the target and the miss name.
std::string FreshName(Random& r, std::unordered_set<std::string>& taken, Kind kind) {
  for (;;) {
    std::string name = kind == Kind::kFile ? FileName(r)
                       : kind == Kind::kDos ? DosName(r)
                                            : DirectoryName(r);
    std::string key = Lower(name);
    if (key.find("zqv") != std::string::npos) continue;
    if (taken.insert(key).second) return name;
  }
}

// The number of subdirectories of an ordinary directory.
int FanOut(Random& r, int depth, bool underArchive) {
  if (depth == 0) return r.Between(12, 16);
  if (depth < 3) return r.Between(3, 10);  // no early leaves: the tree goes deep
  if (r.Chance(underArchive ? 0.92 : 0.62)) return 0;
  int k = 1 + static_cast<int>(-log(1.0 - r.Unit()) * 5.0);  // mean about 6
  return std::min(k, 40);
}

std::string PathOf(const std::vector<Node>& nodes, int index) {
  std::string path;
  for (int i = index; i > 0; i = nodes[i].parent) path = "/" + nodes[i].name + path;
  return path.empty() ? "" : path.substr(1);
}

bool Fail(const std::string& what) {
  fprintf(stderr, "make_tree: %s: %s\n", what.c_str(), strerror(errno));
  return false;
}

// Writes the directories and their (empty) files below `top`.
bool Materialise(const std::vector<Node>& nodes, const std::string& top, Random& r) {
  if (mkdir(top.c_str(), 0755) != 0) return Fail(top);
  std::vector<std::string> paths(nodes.size());
  paths[0] = top;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    if (i > 0) {
      paths[i] = paths[node.parent] + "/" + node.name;
      if (mkdir(paths[i].c_str(), 0755) != 0) return Fail(paths[i]);
    }
    std::unordered_set<std::string> taken;
    for (int child : node.children) taken.insert(Lower(nodes[child].name));
    for (int f = 0; f < node.files; ++f) {
      std::string file = paths[i] + "/" + FreshName(r, taken, Kind::kFile);
      int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0) return Fail(file);
      close(fd);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool dos = argc == 4 && strcmp(argv[1], "--dos") == 0;
  if (argc != 4) {
    fprintf(stderr, "usage: make_tree DIR DIRECTORIES SEED | --dos DIRECTORIES SEED\n");
    return 2;
  }
  const std::string dir = argv[1];
  const long wanted = strtol(argv[2], nullptr, 10);
  Random r{strtoull(argv[3], nullptr, 10)};
  // Fewer, and the levels below the third may stay empty: no place for the
  // target four levels down.
  if (wanted < (dos ? 1 : 3000)) {
    fprintf(stderr, "make_tree: at least 3000 directories\n");
    return 2;
  }
  // A host tree keeps room for its target.
  const long room = dos ? wanted : wanted - 1;

  // A few archives: two, and one more for every 50,000 directories.
  const int archives = dos ? 0 : 2 + static_cast<int>(wanted / 50000);
  std::vector<Node> nodes;
  nodes.push_back(Node{-1, 0, "", {}});
  std::vector<char> archive(1, 0);
  long made = 0;
  int archivesMade = 0;
  // Breadth-first growth until the count is reached; what is still waiting
  // then stays a leaf.
  for (size_t head = 0; head < nodes.size() && made < room; ++head) {
    const int depth = nodes[head].depth;
    const bool underArchive = nodes[head].parent >= 0 && archive[nodes[head].parent];
    int k = FanOut(r, depth, underArchive);
    bool isArchive = false;
    // An archive when growth has passed its share of the count, at depth 2+.
    if (archivesMade < archives && depth >= 2 &&
        made >= wanted * (archivesMade + 1) / (archives + 2)) {
      k = r.Between(200, kMaxSubdirs);
      isArchive = true;
      ++archivesMade;
    }
    k = static_cast<int>(std::min<long>(k, room - made));
    std::unordered_set<std::string> taken;
    for (int c = 0; c < k; ++c) {
      int index = static_cast<int>(nodes.size());
      const Kind kind = dos ? Kind::kDos : Kind::kDirectory;
      nodes.push_back(Node{static_cast<int>(head), depth + 1, FreshName(r, taken, kind), {}});
      archive.push_back(0);
      nodes[head].children.push_back(index);
    }
    archive[head] = isArchive;
    made += k;
    if (isArchive) {
      nodes[head].files = r.Between(700, kMaxEntries) - k;
    }
  }
  if (dos) {
    for (size_t i = 1; i < nodes.size(); ++i) printf("%s\n", PathOf(nodes, static_cast<int>(i)).c_str());
    return 0;
  }
  // Files: a few in most directories.
  for (size_t i = 1; i < nodes.size(); ++i) {
    if (archive[i]) continue;
    if (r.Chance(0.8)) nodes[i].files = r.Between(1, 7);
  }

  // The target: below a level-3 directory past the middle of its level that
  // has subdirectories, one of which is the quick look's start.
  std::vector<int> level3;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].depth == 3 && !archive[i] && !nodes[i].children.empty()) {
      level3.push_back(static_cast<int>(i));
    }
  }
  if (level3.empty()) {
    fprintf(stderr, "make_tree: no place for the target\n");
    return 1;
  }
  const int parent = level3[level3.size() * 3 / 5];
  int quickStart = nodes[parent].children[0];
  for (int child : nodes[parent].children) {
    if (!archive[child]) {
      quickStart = child;
      break;
    }
  }
  const int target = static_cast<int>(nodes.size());
  nodes.push_back(Node{parent, 4, kTargetName, {}});
  nodes[parent].children.push_back(target);

  const std::string partial = dir + ".partial";
  if (access(dir.c_str(), F_OK) == 0) {
    fprintf(stderr, "make_tree: %s exists\n", dir.c_str());
    return 1;
  }
  if (access(partial.c_str(), F_OK) == 0) {
    fprintf(stderr, "make_tree: %s is left from an interrupted run; remove it\n",
            partial.c_str());
    return 1;
  }
  if (!Materialise(nodes, partial, r)) return 1;
  if (rename(partial.c_str(), dir.c_str()) != 0) {
    Fail(dir);
    return 1;
  }

  long files = 0;
  int deepest = 0;
  size_t widest = 0;
  int widestEntries = 0;
  for (const Node& n : nodes) {
    files += n.files;
    deepest = std::max(deepest, n.depth);
    widest = std::max(widest, n.children.size());
    widestEntries = std::max(widestEntries, static_cast<int>(n.children.size()) + n.files);
  }
  long inner = 0;
  for (const Node& n : nodes) inner += n.children.empty() ? 0 : 1;
  printf("directories=%zu\n", nodes.size() - 1);
  printf("files=%ld\n", files);
  printf("depth=%d\n", deepest);
  printf("mean_fanout=%.2f\n", static_cast<double>(nodes.size() - 1) / static_cast<double>(inner));
  printf("max_subdirs=%zu\n", widest);
  printf("max_entries=%d\n", widestEntries);
  printf("archives=%d\n", archivesMade);
  printf("target=%s\n", PathOf(nodes, target).c_str());
  printf("quick_start=%s\n", PathOf(nodes, quickStart).c_str());
  printf("hit=%s\n", kHitPrefix);
  printf("miss=%s\n", kMissName);
  return 0;
}
