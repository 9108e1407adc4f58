// Which directories a git work tree ignores or a cache tag marks, through
// libgit2, remembered for the listings to come (work_trees.h).
#include "work_trees.h"

#include <git2.h>
#include <string.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <deque>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace work_trees {
namespace {

struct Known {
  Place place;
  bool listed = false;  // its subdirectories were asked about as it was listed
};

struct Tree {
  std::string top;
  git_repository* repository = nullptr;
};

// A directory by its device and inode.
struct Key {
  uint64_t device;
  uint64_t inode;
  bool operator==(const Key&) const = default;
};
struct KeyHash {
  size_t operator()(const Key& key) const {
    return static_cast<size_t>((key.inode * 0x9E3779B97F4A7C15ull) ^ key.device);
  }
};

struct State {
  std::mutex mutex;
  bool started = false;
  // Set once the first directory entered has had its ancestors looked at.
  // Until a work tree is opened or a cache tag seen, every directory
  // entered since is outside both, so none is kept: a walk of a tree with no
  // repository in it (/usr, a tree of 200,000) remembers nothing.
  bool anchored = false;
  bool anyGenerated = false;
  std::unordered_map<Key, Known, KeyHash> known;
  std::unordered_set<Key, KeyHash> ignored;
  std::deque<Tree> trees;
  std::string relative;
};

State& Shared() {
  static State* state = new State;  // kept to the end: threads may still list
  return *state;
}

std::string_view ParentOf(std::string_view dir) {
  const size_t slash = dir.rfind('/');
  if (slash == std::string_view::npos || dir.size() <= 1) return {};
  return slash == 0 ? std::string_view("/") : dir.substr(0, slash);
}

std::string Join(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (path.empty() || path.back() != '/') path += '/';
  path.append(name);
  return path;
}

int OpenTree(State& state, const std::string& dir) {
  if (!state.started) {
    git_libgit2_init();
    // Only ignore rules are read, and nothing a repository's config names is
    // ever run: a tree of another owner (root in a person's home) is read too.
    git_libgit2_opts(GIT_OPT_SET_OWNER_VALIDATION, 0);
    state.started = true;
  }
  git_repository* repository = nullptr;
  if (git_repository_open_ext(&repository, dir.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr) !=
      0) {
    return -1;
  }
  if (git_repository_is_bare(repository)) {
    git_repository_free(repository);
    return -1;
  }
  state.trees.push_back(Tree{dir, repository});
  return static_cast<int>(state.trees.size() - 1);
}

// Asks the work tree whether `path`, a directory below its top, is ignored.
bool Ask(State& state, int tree, std::string_view path) {
  const Tree& t = state.trees[static_cast<size_t>(tree)];
  const size_t skip = t.top.size() == 1 ? 1 : t.top.size() + 1;
  if (path.size() <= skip) return false;
  state.relative.assign(path.substr(skip));
  state.relative += '/';  // a directory, which "build/" in a .gitignore names
  int ignored = 0;
  if (git_ignore_path_is_ignored(&ignored, t.repository, state.relative.c_str()) != 0) return false;
  return ignored != 0;
}

bool Tagged(const std::string& dir) {
  return IsCacheTag(AT_FDCWD, Join(dir, "CACHEDIR.TAG").c_str());
}

Known Derive(State& state, const Known& parent, const std::string& dir, const Key& key,
             bool holdsGit, bool tagged) {
  Known known;
  known.place = parent.place;
  known.place.device = key.device;
  if (known.place.kind == Kind::kInside) {
    const bool ignored = parent.listed ? state.ignored.count(key) != 0
                                       : Ask(state, parent.place.tree, dir);
    if (ignored) known.place = Place{Kind::kGenerated, -1, key.device};
  }
  if (known.place.kind == Kind::kGenerated) return known;
  if (holdsGit) {
    const int tree = OpenTree(state, dir);
    if (tree >= 0) known.place = Place{Kind::kInside, tree, key.device};
  }
  if (tagged) known.place = Place{Kind::kGenerated, -1, key.device};
  return known;
}

// The place of a directory not listed yet, from its parents up, each looked
// at once: where a walk starts, and its ancestors.
Known StateOf(State& state, std::string_view dir) {
  const std::string path(dir);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return Known{};
  const Key key{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  const auto found = state.known.find(key);
  if (found != state.known.end()) return found->second;
  const std::string_view parentPath = ParentOf(dir);
  const Known parent = parentPath.empty() ? Known{} : StateOf(state, parentPath);
  const bool holdsGit = lstat(Join(path, ".git").c_str(), &st) == 0;
  const Known known = Derive(state, parent, path, key, holdsGit, Tagged(path));
  return state.known.emplace(key, known).first->second;
}

}  // namespace

bool IsCacheTag(int at, const char* tag) {
  static const char kSignature[] = "Signature: 8a477f597d28d172789f06886806bc55";
  const int fd = openat(at, tag, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  char bytes[sizeof kSignature - 1];
  const ssize_t got = read(fd, bytes, sizeof bytes);
  close(fd);
  return got == static_cast<ssize_t>(sizeof bytes) && memcmp(bytes, kSignature, sizeof bytes) == 0;
}

Place Enter(const std::string& dir, uint64_t device, uint64_t inode, uint64_t parentInode,
            bool holdsGit, bool tagged) {
  State& state = Shared();
  std::lock_guard<std::mutex> lock(state.mutex);
  const Key key{device, inode};
  auto found = inode != 0 ? state.known.find(key) : state.known.end();
  if (found == state.known.end()) {
    if (inode == 0) return StateOf(state, dir).place;  // known by no entry of its own
    const auto up = state.known.find(Key{device, parentInode});
    const std::string_view parentPath = ParentOf(dir);
    const bool plain = state.anchored && state.trees.empty() && !state.anyGenerated;
    const Known parent = up != state.known.end() && parentInode != inode ? up->second
                         : parentPath.empty() || plain                   ? Known{}
                                                                          : StateOf(state, parentPath);
    const Known derived = Derive(state, parent, dir, key, holdsGit, tagged);
    state.anchored = true;
    if (derived.place.kind == Kind::kGenerated) state.anyGenerated = true;
    if (state.trees.empty() && !state.anyGenerated) return derived.place;
    found = state.known.emplace(key, derived).first;
  }
  found->second.listed = true;
  return found->second.place;
}

bool Ignored(const Place& place, const std::string& dir, std::string_view name, uint64_t inode) {
  if (place.kind != Kind::kInside || name == ".git") return false;
  State& state = Shared();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!Ask(state, place.tree, Join(dir, name))) return false;
  state.ignored.insert(Key{place.device, inode});
  return true;
}

}  // namespace work_trees
