// Makes one benchmark tree from a fixed seed: the same shape, count and seed
// give the same names, shape and target on every machine.
//
// Usage: make_tree DIR DIRECTORIES SEED          a grown tree
//        make_tree --wide DIR SUBDIRECTORIES SEED one directory that wide
//        make_tree --usr DIR SEED                 a tree shaped like /usr
//        make_tree --dos DIRECTORIES SEED         a grown tree for a FAT image
// DIR must not exist; the tree is built in DIR.partial and renamed to DIR when
// complete, so an interrupted run never leaves a tree that looks finished. On
// success it prints key=value lines about the tree (counts, the target's path
// relative to DIR, the quick-look start directory) for the runner to keep.
// With --dos it makes nothing and prints the directories of a grown tree for
// a FAT image, one path a line, parents first: DOS names (1 to 8 letters and
// digits), no archives, no files, no target.
//
// Grown, as a real disk tends to look: breadth-first growth in which about
// four directories in ten have subdirectories, six on average (up to 40); a
// few "archive" directories with 200 to 2,000 subdirectories (one in
// twenty-five of the tree's, at most) and some files beside them; a few files
// in most directories; names of 3 to 20 characters in mixed case, unique
// within a directory whatever their case.
//
// Wide: a root of a few small directories and one directory holding all the
// SUBDIRECTORIES, one in ten of them with a subdirectory of its own, most with
// a file or two, the way a package manager's documentation or a cache looks.
// The target is one of the wide directory's own entries.
//
// /usr: the parts of a Debian /usr and their proportions, about 17,000
// directories: bin and sbin full of files, include, lib with the libraries'
// and the interpreters' deep package trees (one directory of 380), share with
// doc (about 900 packages), locale, man, icons, zoneinfo and a source tree.
// The target sits in share/doc, below one of its packages.
//
// Every shape has one target, named with a prefix found nowhere else, four
// levels down (two in a wide tree). In a grown tree and the /usr-like one it
// is placed once the tree is on disk, where a walk in Q's order (names
// sorted) and one in the order the file system lists them reach it after
// about as many directories, so that the deep hit compares the walkers'
// speed and not their orders.
#include "split_mix.h"

#include <dirent.h>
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
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The fixed names. No generated name contains "zqv" in any case, so a prefix
// starting with it is found only where it was put.
const char kTargetName[] = "ZqvHitDeep";
const char kHitPrefix[] = "zqvhit";
const char kMissName[] = "zqvmiss";

struct Random : SplitMix {
  int Between(int low, int high) { return low + Below(high - low + 1); }
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
  bool Chance(double p) { return Unit() < p; }
  // 1 or more, exponentially distributed about `mean`, at most `most`.
  int Spread(double mean, int most) {
    return std::min(most, 1 + static_cast<int>(-log(1.0 - Unit()) * (mean - 1.0)));
  }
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

// A Debian package's name: "libfoo-dev", "python3-barbaz", "fonts-quux".
std::string PackageName(Random& r) {
  static const char* const kPrefixes[] = {"lib", "python3-", "fonts-", "node-", "perl-", "golang-"};
  static const char* const kSuffixes[] = {"-dev", "-common", "-data", "-bin", "-doc", "-utils"};
  std::string name;
  if (r.Chance(0.45)) name = kPrefixes[r.Below(r.Chance(0.6) ? 1 : 6)];
  name += Word(r, r.Between(3, 9));
  if (r.Chance(0.2)) name += std::to_string(r.Between(0, 12));
  if (r.Chance(0.35)) name += kSuffixes[r.Below(6)];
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

enum class Kind { kDirectory, kPackage, kFile, kDos };

// A name not yet taken in its directory, in any case, and free of the prefix
// that marks the target and the miss name.
std::string FreshName(Random& r, std::unordered_set<std::string>& taken, Kind kind) {
  for (;;) {
    std::string name = kind == Kind::kFile      ? FileName(r)
                       : kind == Kind::kDos     ? DosName(r)
                       : kind == Kind::kPackage ? PackageName(r)
                                                : DirectoryName(r);
    std::string key = Lower(name);
    if (key.find("zqv") != std::string::npos) continue;
    if (taken.insert(key).second) return name;
  }
}

struct Node {
  int parent;
  int depth;
  std::string name;
  std::vector<int> children;
  int files = 0;
  bool archive = false;
};

// The tree being made, with the names each directory has taken so far.
struct Tree {
  std::vector<Node> nodes{Node{-1, 0, "", {}}};
  std::vector<std::unordered_set<std::string>> taken{1};
  int target = -1;
  int quickStart = -1;
  // Where the target may go, when the shape leaves the choice to PlaceTarget.
  std::vector<int> places;

  // A new subdirectory of `parent`: `name` when given (the caller keeps it
  // unique), a fresh name of `kind` otherwise.
  int Add(Random& r, int parent, Kind kind, const std::string& name = "") {
    const int index = static_cast<int>(nodes.size());
    std::string chosen = name;
    if (chosen.empty()) {
      chosen = FreshName(r, taken[parent], kind);
    } else {
      taken[parent].insert(Lower(chosen));
    }
    nodes.push_back(Node{parent, nodes[parent].depth + 1, chosen, {}});
    taken.emplace_back();
    nodes[parent].children.push_back(index);
    return index;
  }
  long Size() const { return static_cast<long>(nodes.size()) - 1; }
};

// The number of subdirectories of an ordinary directory of a grown tree.
int FanOut(Random& r, int depth, bool underArchive) {
  if (depth == 0) return r.Between(12, 16);
  if (depth < 3) return r.Between(3, 10);  // no early leaves: the tree goes deep
  if (r.Chance(underArchive ? 0.92 : 0.62)) return 0;
  return r.Spread(6.0, 40);
}

// Grows `count` directories below `top`, breadth-first: `first` subdirectories
// for `top`, then each directory a leaf with chance `leaf`, or else about
// `mean` subdirectories. Never stops short: the last directory waiting always
// gets one. Files: a few in most directories.
void Grow(Tree& t, Random& r, int top, long count, int first, double leaf, double mean) {
  std::vector<int> waiting{top};
  long made = 0;
  for (size_t head = 0; head < waiting.size() && made < count; ++head) {
    const int at = waiting[head];
    int k = at == top ? first : r.Chance(leaf) ? 0 : r.Spread(mean, 40);
    if (k == 0 && head + 1 == waiting.size()) k = 1;
    k = static_cast<int>(std::min<long>(k, count - made));
    for (int c = 0; c < k; ++c) {
      const int child = t.Add(r, at, Kind::kDirectory);
      if (r.Chance(0.8)) t.nodes[child].files = r.Between(1, 7);
      waiting.push_back(child);
    }
    made += k;
  }
}

// --- grown ---------------------------------------------------------------

bool MakeGrown(Tree& t, Random& r, long wanted, bool dos) {
  // A host tree keeps room for its target.
  const long room = dos ? wanted : wanted - 1;
  // A few archives: two, and one more for every 50,000 directories.
  const int archives = dos ? 0 : 2 + static_cast<int>(wanted / 50000);
  const int widest = static_cast<int>(std::clamp<long>(wanted / 25, 400, 2000));
  long made = 0;
  int archivesMade = 0;
  // Breadth-first growth until the count is reached; what is still waiting
  // then stays a leaf.
  for (size_t head = 0; head < t.nodes.size() && made < room; ++head) {
    const int depth = t.nodes[head].depth;
    const bool underArchive = t.nodes[head].parent >= 0 && t.nodes[t.nodes[head].parent].archive;
    int k = FanOut(r, depth, underArchive);
    bool isArchive = false;
    // An archive when growth has passed its share of the count, at depth 2+.
    if (archivesMade < archives && depth >= 2 &&
        made >= wanted * (archivesMade + 1) / (archives + 2)) {
      k = r.Between(200, widest);
      isArchive = true;
      ++archivesMade;
    }
    k = static_cast<int>(std::min<long>(k, room - made));
    for (int c = 0; c < k; ++c) t.Add(r, static_cast<int>(head), dos ? Kind::kDos : Kind::kDirectory);
    t.nodes[head].archive = isArchive;
    made += k;
    if (isArchive) t.nodes[head].files = r.Between(100, 600);
  }
  if (dos) return true;
  // Files: a few in most directories.
  for (size_t i = 1; i < t.nodes.size(); ++i) {
    if (!t.nodes[i].archive && r.Chance(0.8)) t.nodes[i].files = r.Between(1, 7);
  }

  // The target goes below a level-3 directory with subdirectories, one of
  // which is the quick look's start (see PlaceTarget).
  for (size_t i = 0; i < t.nodes.size(); ++i) {
    if (t.nodes[i].depth == 3 && !t.nodes[i].archive && !t.nodes[i].children.empty()) {
      t.places.push_back(static_cast<int>(i));
    }
  }
  if (t.places.empty()) {
    fprintf(stderr, "make_tree: no place for the target\n");
    return false;
  }
  return true;
}

// --- wide ----------------------------------------------------------------

void MakeWide(Tree& t, Random& r, long subdirectories) {
  for (int i = 0; i < 8; ++i) Grow(t, r, t.Add(r, 0, Kind::kDirectory), r.Between(5, 20), 3, 0.5, 3.0);
  const int wide = t.Add(r, 0, Kind::kDirectory);
  t.nodes[wide].files = 2;
  for (long i = 1; i < subdirectories; ++i) {
    const int child = t.Add(r, wide, Kind::kPackage);
    t.nodes[child].files = r.Between(0, 2);
    if (r.Chance(0.1)) t.Add(r, child, Kind::kDirectory, "examples");
  }
  t.quickStart = t.nodes[wide].children.front();
  t.target = t.Add(r, wide, Kind::kDirectory, kTargetName);
}

// --- /usr ----------------------------------------------------------------

// `count` subdirectories of `parent`, each a package (a name and a few files)
// with, by chance `deeper`, a grown tree of about `mean` directories below.
void Packages(Tree& t, Random& r, int parent, int count, double deeper, double mean) {
  for (int i = 0; i < count; ++i) {
    const int package = t.Add(r, parent, Kind::kPackage);
    t.nodes[package].files = r.Between(1, 6);
    if (r.Chance(deeper)) Grow(t, r, package, r.Spread(mean, 400), r.Between(1, 6), 0.5, 5.0);
  }
}

// `names` subdirectories of `parent` with the given names, their indices.
std::vector<int> Named(Tree& t, Random& r, int parent, std::initializer_list<const char*> names) {
  std::vector<int> made;
  for (const char* name : names) made.push_back(t.Add(r, parent, Kind::kDirectory, name));
  return made;
}

void MakeUsr(Tree& t, Random& r) {
  const std::vector<int> top = Named(t, r, 0, {"bin", "games", "include", "lib", "libexec", "local",
                                               "sbin", "share", "src"});
  const int bin = top[0], include = top[2], lib = top[3], libexec = top[4], local = top[5],
            sbin = top[6], share = top[7], src = top[8];
  t.nodes[bin].files = 1100;
  t.nodes[sbin].files = 250;

  Packages(t, r, include, 180, 0.4, 5.0);
  Packages(t, r, Named(t, r, include, {"linux"})[0], 30, 0.3, 2.0);

  Packages(t, r, Named(t, r, lib, {"x86_64-linux-gnu"})[0], 250, 0.3, 3.0);
  const int python = Named(t, r, Named(t, r, lib, {"python3"})[0], {"dist-packages"})[0];
  Packages(t, r, python, 90, 0.9, 35.0);
  const int npm = Named(t, r, Named(t, r, lib, {"node_modules"})[0], {"npm"})[0];
  Packages(t, r, Named(t, r, npm, {"node_modules"})[0], 120, 0.7, 8.0);
  // An SDK: a deep package tree, and its data directory of 380 services.
  const int sdk = Named(t, r, lib, {"cloud-sdk"})[0];
  Grow(t, r, Named(t, r, sdk, {"lib"})[0], 6000, 12, 0.45, 9.0);
  const int data = Named(t, r, Named(t, r, Named(t, r, sdk, {"third_party"})[0], {"services"})[0], {"data"})[0];
  Packages(t, r, data, 380, 0.95, 1.5);
  Named(t, r, Named(t, r, Named(t, r, lib, {"gcc"})[0], {"x86_64-linux-gnu"})[0], {"12", "13"});
  Packages(t, r, lib, 40, 0.5, 6.0);
  // Hidden: every walker here passes over it.
  Packages(t, r, Named(t, r, Named(t, r, lib, {"debug"})[0], {".build-id"})[0], 160, 0.0, 1.0);
  Packages(t, r, libexec, 30, 0.3, 3.0);
  Named(t, r, local, {"bin", "etc", "games", "include", "lib", "man", "sbin", "share"});
  Packages(t, r, src, 2, 1.0, 20.0);

  const int doc = Named(t, r, share, {"doc"})[0];
  Packages(t, r, doc, 900, 0.0, 1.0);
  for (int package : std::vector<int>(t.nodes[doc].children)) {
    if (r.Chance(0.12)) Grow(t, r, t.Add(r, package, Kind::kDirectory, "examples"), r.Between(0, 3), 1, 0.8, 2.0);
  }
  const int locale = Named(t, r, share, {"locale"})[0];
  for (int i = 0; i < 196; ++i) t.nodes[t.Add(r, t.Add(r, locale, Kind::kDirectory), Kind::kDirectory, "LC_MESSAGES")].files = r.Between(1, 30);
  const int man = Named(t, r, share, {"man"})[0];
  Named(t, r, man, {"man1", "man2", "man3", "man4", "man5", "man6", "man7", "man8"});
  for (int i = 0; i < 35; ++i) Named(t, r, t.Add(r, man, Kind::kDirectory), {"man1", "man5", "man8"});
  const int icons = Named(t, r, share, {"icons"})[0];
  for (int theme = 0; theme < 4; ++theme) {
    const int at = t.Add(r, icons, Kind::kDirectory);
    for (const char* size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256",
                             "scalable", "symbolic"}) {
      Named(t, r, t.Add(r, at, Kind::kDirectory, size),
            {"apps", "actions", "devices", "mimetypes", "places", "status", "categories", "emblems"});
    }
  }
  const int zoneinfo = Named(t, r, share, {"zoneinfo"})[0];
  for (int i = 0; i < 12; ++i) Packages(t, r, t.Add(r, zoneinfo, Kind::kDirectory), r.Between(0, 5), 0.0, 1.0);
  Grow(t, r, Named(t, r, share, {"perl"})[0], 700, 2, 0.5, 6.0);
  Grow(t, r, Named(t, r, share, {"sources"})[0], 1500, 3, 0.5, 6.0);
  Packages(t, r, share, 100, 0.8, 12.0);

  // The target goes below one of share/doc's packages (see PlaceTarget).
  t.places = t.nodes[doc].children;
}

// --- writing -------------------------------------------------------------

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
bool Materialise(const Tree& t, const std::string& top, Random& r) {
  if (mkdir(top.c_str(), 0755) != 0) return Fail(top);
  std::vector<std::string> paths(t.nodes.size());
  paths[0] = top;
  for (size_t i = 0; i < t.nodes.size(); ++i) {
    const Node& node = t.nodes[i];
    if (i > 0) {
      paths[i] = paths[node.parent] + "/" + node.name;
      if (mkdir(paths[i].c_str(), 0755) != 0) return Fail(paths[i]);
    }
    std::unordered_set<std::string> taken = t.taken[i];
    for (int f = 0; f < node.files; ++f) {
      std::string file = paths[i] + "/" + FreshName(r, taken, Kind::kFile);
      int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0) return Fail(file);
      close(fd);
    }
  }
  return true;
}

std::string Presented(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return out;
}

// Each directory's place in a breadth-first walk that takes a directory's
// subdirectories in Q's order (sorted by presented name) and, in `listed`,
// in the order the file system lists them below `top`; hidden names are
// passed over, as every walker the benchmark times passes them over.
bool WalkPlaces(const Tree& t, const std::string& top, std::vector<long>& sorted,
                std::vector<long>& listed) {
  sorted.assign(t.nodes.size(), -1);
  listed.assign(t.nodes.size(), -1);
  std::vector<int> queue{0};
  for (size_t head = 0; head < queue.size(); ++head) {
    const int at = queue[head];
    sorted[at] = static_cast<long>(head);
    std::vector<int> children;
    for (int child : t.nodes[at].children) {
      if (t.nodes[child].name[0] != '.') children.push_back(child);
    }
    std::sort(children.begin(), children.end(),
              [&](int a, int b) { return Presented(t.nodes[a].name) < Presented(t.nodes[b].name); });
    queue.insert(queue.end(), children.begin(), children.end());
  }
  std::vector<std::string> paths(t.nodes.size());
  paths[0] = top;
  queue.assign(1, 0);
  for (size_t head = 0; head < queue.size(); ++head) {
    const int at = queue[head];
    listed[at] = static_cast<long>(head);
    std::unordered_map<std::string, int> byName;
    for (int child : t.nodes[at].children) byName.emplace(t.nodes[child].name, child);
    DIR* d = opendir(paths[at].c_str());
    if (d == nullptr) return Fail(paths[at]);
    while (dirent* e = readdir(d)) {
      auto found = byName.find(e->d_name);
      if (e->d_name[0] == '.' || found == byName.end()) continue;  // a file, or hidden
      paths[found->second] = paths[at] + "/" + e->d_name;
      queue.push_back(found->second);
    }
    closedir(d);
  }
  return true;
}

// Puts the target below one of t.places, made on disk below `top`: the one
// that a walk in Q's order and a walk in listing order reach after about
// the same number of directories, among those that both reach in the
// second and third fifths of the places, so that the deep hit asks the same
// work of q and of its peers. Its first ordinary subdirectory (one is made
// when it has none) is the quick look's start.
bool PlaceTarget(Tree& t, const std::string& top, Random& r) {
  std::vector<long> sorted, listed;
  if (!WalkPlaces(t, top, sorted, listed)) return false;
  const size_t n = t.places.size();
  std::vector<long> bySorted, byListed;
  for (int place : t.places) {
    bySorted.push_back(sorted[place]);
    byListed.push_back(listed[place]);
  }
  std::sort(bySorted.begin(), bySorted.end());
  std::sort(byListed.begin(), byListed.end());
  auto within = [n](const std::vector<long>& order, long at) {
    return at >= order[n * 2 / 5] && at <= order[std::min(n - 1, n * 4 / 5)];
  };
  int best = -1;
  long bestGap = 0;
  for (int pass = 0; pass < 2 && best < 0; ++pass) {
    for (int place : t.places) {
      if (pass == 0 && !(within(bySorted, sorted[place]) && within(byListed, listed[place]))) continue;
      const long gap = std::labs(sorted[place] - listed[place]);
      if (best < 0 || gap < bestGap) {
        best = place;
        bestGap = gap;
      }
    }
  }
  const std::string parent = top + "/" + PathOf(t.nodes, best);
  for (int child : t.nodes[best].children) {
    if (!t.nodes[child].archive) {
      t.quickStart = child;
      break;
    }
  }
  if (t.quickStart < 0) {
    t.quickStart = t.Add(r, best, Kind::kDirectory, "examples");
    if (mkdir((parent + "/examples").c_str(), 0755) != 0) return Fail(parent + "/examples");
  }
  t.target = t.Add(r, best, Kind::kDirectory, kTargetName);
  if (mkdir((parent + "/" + kTargetName).c_str(), 0755) != 0) return Fail(parent + "/" + kTargetName);
  return true;
}

void PrintInfo(const Tree& t) {
  long files = 0, inner = 0, hidden = 0;
  int deepest = 0;
  size_t widest = 0;
  int widestEntries = 0;
  // Parents come before their children: a directory is hidden below a
  // hidden one.
  std::vector<char> isHidden(t.nodes.size(), 0);
  for (size_t i = 1; i < t.nodes.size(); ++i) {
    const Node& n = t.nodes[i];
    isHidden[i] = n.name[0] == '.' || isHidden[n.parent];
    hidden += isHidden[i];
  }
  for (const Node& n : t.nodes) {
    files += n.files;
    inner += n.children.empty() ? 0 : 1;
    deepest = std::max(deepest, n.depth);
    widest = std::max(widest, n.children.size());
    widestEntries = std::max(widestEntries, static_cast<int>(n.children.size()) + n.files);
  }
  printf("directories=%ld\n", t.Size());
  printf("hidden_directories=%ld\n", hidden);
  printf("files=%ld\n", files);
  printf("depth=%d\n", deepest);
  printf("mean_fanout=%.2f\n", static_cast<double>(t.Size()) / static_cast<double>(inner));
  printf("max_subdirs=%zu\n", widest);
  printf("max_entries=%d\n", widestEntries);
  printf("target=%s\n", PathOf(t.nodes, t.target).c_str());
  printf("quick_start=%s\n", PathOf(t.nodes, t.quickStart).c_str());
  printf("hit=%s\n", kHitPrefix);
  printf("miss=%s\n", kMissName);
}

int Usage() {
  fprintf(stderr,
          "usage: make_tree DIR DIRECTORIES SEED | --wide DIR SUBDIRECTORIES SEED |"
          " --usr DIR SEED | --dos DIRECTORIES SEED\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string shape = argc > 1 && argv[1][0] == '-' ? argv[1] : "";
  const int wantArgs = shape.empty() ? 4 : shape == "--usr" || shape == "--dos" ? 4 : 5;
  if (argc != wantArgs || !(shape.empty() || shape == "--wide" || shape == "--usr" || shape == "--dos")) {
    return Usage();
  }
  Random r{{strtoull(argv[argc - 1], nullptr, 10)}};
  Tree t;
  if (shape == "--dos") {
    const long wanted = strtol(argv[2], nullptr, 10);
    if (wanted < 1) return Usage();
    MakeGrown(t, r, wanted, true);
    for (size_t i = 1; i < t.nodes.size(); ++i) printf("%s\n", PathOf(t.nodes, static_cast<int>(i)).c_str());
    return 0;
  }
  const int first = shape.empty() ? 1 : 2;
  const std::string dir = argv[first];
  if (shape == "--usr") {
    MakeUsr(t, r);
  } else {
    const long wanted = strtol(argv[first + 1], nullptr, 10);
    if (shape == "--wide") {
      if (wanted < 2) return Usage();
      MakeWide(t, r, wanted);
    } else {
      // Fewer, and the levels below the third may stay empty: no place for
      // the target four levels down.
      if (wanted < 3000) {
        fprintf(stderr, "make_tree: at least 3000 directories\n");
        return 2;
      }
      if (!MakeGrown(t, r, wanted, false)) return 1;
    }
  }

  const std::string partial = dir + ".partial";
  if (access(dir.c_str(), F_OK) == 0) {
    fprintf(stderr, "make_tree: %s exists\n", dir.c_str());
    return 1;
  }
  if (access(partial.c_str(), F_OK) == 0) {
    fprintf(stderr, "make_tree: %s is left from an interrupted run; remove it\n", partial.c_str());
    return 1;
  }
  if (!Materialise(t, partial, r)) return 1;
  if (!t.places.empty() && !PlaceTarget(t, partial, r)) return 1;
  if (rename(partial.c_str(), dir.c_str()) != 0) {
    Fail(dir);
    return 1;
  }
  PrintInfo(t);
  return 0;
}
