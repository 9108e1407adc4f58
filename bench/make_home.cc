// Makes a developer's machine from a fixed seed: a small system root (etc,
// usr, var, srv, tmp, /bin as a link) holding home/dev, a home of about
// 60,000 directories with the shapes a working day meets, and real git
// repositories where a shape needs one.
//
// Usage: make_home ROOT                  makes the machine in ROOT (which must
//                                        not exist; built in ROOT.partial and
//                                        renamed when complete)
//        make_home --list                the entries it would make, one a line
//                                        ("d PATH", "l PATH -> TARGET",
//                                        "f PATH"), paths from the root
//        make_home --check TABLE         checks an intention table against the
//                                        entries: each start and meant
//                                        directory exists, each typed word
//                                        can meet only directories placed on
//                                        purpose; one line per fault, status 1
// The seed is fixed below; the tree is a function of it and of this file.
//
// The home (home/dev): about twenty repositories under src/ (Node projects
// with node_modules of 1,000 to 5,000 directories, a monorepo of packages,
// Go with vendor/, Gradle with build/, Cargo with target/ and its
// CACHEDIR.TAG, Python with .venv and .github), two git worktrees, .config,
// .cache, .local, .npm, ~/go/pkg/mod, unpacked archives in Downloads (a
// kernel tree, node, tomcat, go), bin, tmp, Public, srv, Documents with
// blanks in names, and a link (work -> src). Each repository is a real git
// repository (git init, a README.md and a .gitignore of node_modules, build,
// target and dist committed at a fixed date), so that a walk may ask git
// what is ignored.
//
// Names: the directories the intentions are about, and the ones that compete
// with them, are placed by name below. Everything else (package names,
// module paths, kernel subsystems, hashes) is filler made from the seed, and
// every filler name begins with one of the letters of kFillerInitials, which
// no typed word of the table begins with (--check holds the table to that),
// so a typed word meets only what was placed on purpose.
#include "split_mix.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

const uint64_t kSeed = 0x51ab0e19;
const char kFillerInitials[] = "fkqvxyz";
const char kHome[] = "home/dev";

// The machine as entries, every path relative to the root; parents of a
// directory are added with it. Sets keep the order fixed: a parent sorts
// before its children.
struct Machine {
  std::set<std::string> dirs;
  std::map<std::string, std::string> links;  // path -> target as written
  std::map<std::string, std::string> files;  // path -> content
  struct Repo {
    std::string path;
    std::vector<std::string> worktrees;  // paths of worktrees, made by git
  };
  std::vector<Repo> repos;
  // Directories inside worktrees, made once git has made the worktrees.
  std::set<std::string> worktreeDirs;

  void Dir(const std::string& path) {
    for (size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      dirs.insert(path.substr(0, slash));
    }
    dirs.insert(path);
  }
  void Dirs(const std::string& base, std::initializer_list<const char*> names) {
    for (const char* name : names) Dir(base + "/" + name);
  }
  void Parent(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) Dir(path.substr(0, slash));
  }
  void File(const std::string& path, const std::string& content) {
    Parent(path);
    files[path] = content;
  }
  void Link(const std::string& path, const std::string& target) {
    Parent(path);
    links[path] = target;
  }
  size_t CountUnder(const std::string& base) const {
    size_t n = 0;
    for (auto it = dirs.lower_bound(base + "/"); it != dirs.end() && it->compare(0, base.size() + 1, base + "/") == 0; ++it) ++n;
    return n;
  }
};

// Filler names: a filler initial, then syllables, so that no typed word
// matches one.
struct Namer {
  SplitMix rng{kSeed};
  std::string Word(int syllables) {
    static const char* const kOnsets[] = {"b", "d", "g", "l", "m", "n", "p", "r", "s", "t", "v", "z", "k", "br", "st", "tr"};
    static const char* const kVowels[] = {"a", "e", "i", "o", "u", "ai", "ou", "y"};
    std::string w(1, kFillerInitials[rng.Below(sizeof kFillerInitials - 1)]);
    w += kVowels[rng.Below(8)];
    for (int i = 1; i < syllables; ++i) {
      w += kOnsets[rng.Below(16)];
      w += kVowels[rng.Below(8)];
    }
    return w;
  }
  std::string Name() { return Word(2 + rng.Below(3)); }
  std::string Hex(int digits) {
    static const char kHexDigits[] = "0123456789abcdef";
    std::string h;
    for (int i = 0; i < digits; ++i) h += kHexDigits[rng.Below(16)];
    return h;
  }
  // A hash-like name that still begins with a filler initial.
  std::string Hash(int digits) { return std::string(1, kFillerInitials[0]) + Hex(digits - 1); }
  std::string Version() {
    return "v" + std::to_string(rng.Below(4)) + "." + std::to_string(rng.Below(20)) + "." +
           std::to_string(rng.Below(10));
  }
  int Below(int n) { return rng.Below(n); }
};

// A package of a node_modules: one of the layouts npm packages come in.
void NodePackage(Machine& m, Namer& n, const std::string& dir, int depth) {
  switch (n.Below(6)) {
    case 0: m.Dirs(dir, {"lib"}); break;
    case 1: m.Dirs(dir, {"dist/cjs", "dist/esm", "dist/types"}); break;
    case 2: m.Dirs(dir, {"src", "lib"}); break;
    case 3: m.Dirs(dir, {"build/Release", "lib"}); break;
    case 4: m.Dirs(dir, {"bin", "lib/internal"}); break;
    default: m.Dirs(dir, {"dist", "esm", "cjs"}); break;
  }
  for (int i = n.Below(4); i > 0; --i) m.Dir(dir + "/lib/" + n.Name());
  // One in eight holds a nested node_modules of its own, as npm leaves a
  // version conflict.
  if (depth == 0 && n.Below(8) == 0) {
    for (int i = 1 + n.Below(3); i > 0; --i) NodePackage(m, n, dir + "/node_modules/" + n.Name(), 1);
  }
}

// A node_modules of about TARGET directories, with the named packages first.
void NodeModules(Machine& m, Namer& n, const std::string& project, size_t target,
                 std::initializer_list<const char*> named) {
  const std::string nm = project + "/node_modules";
  m.Dir(nm + "/.bin");
  for (const char* name : named) m.Dir(nm + "/" + name);
  while (m.CountUnder(nm) < target) {
    std::string name = n.Name();
    if (n.Below(10) == 0) name = "@" + n.Word(2) + "/" + name;
    if (n.Below(15) == 0) name = "@types/" + name;
    NodePackage(m, n, nm + "/" + name, 0);
  }
}

// A Go vendor tree (or module cache) of about TARGET directories: host/
// owner/repo with packages inside.
void GoModules(Machine& m, Namer& n, const std::string& base, size_t target, bool versioned) {
  static const char* const kHosts[] = {"github.com", "golang.org/x", "google.golang.org", "gopkg.in"};
  while (m.CountUnder(base) < target) {
    int host = n.Below(4);
    std::string repo = base + "/" + kHosts[host] + "/" + n.Name();
    if (host == 0) repo += "/" + n.Name();  // github.com/OWNER/REPO
    if (versioned) repo += "@" + n.Version();
    m.Dir(repo);
    for (int i = 1 + n.Below(8); i > 0; --i) {
      std::string pkg = repo + "/" + n.Name();
      m.Dir(pkg);
      if (n.Below(3) == 0) m.Dir(pkg + "/internal");
      if (n.Below(4) == 0) m.Dir(pkg + "/" + n.Name() + "/" + n.Name());
    }
  }
}

// Python packages of a site-packages: each with subpackages and its
// dist-info.
void SitePackages(Machine& m, Namer& n, const std::string& site, size_t target) {
  while (m.CountUnder(site) < target) {
    std::string pkg = n.Name();
    m.Dir(site + "/" + pkg + "-" + std::to_string(1 + n.Below(5)) + "." + std::to_string(n.Below(30)) +
          ".dist-info");
    for (int i = n.Below(6); i >= 0; --i) {
      std::string sub = site + "/" + pkg + "/" + n.Name();
      m.Dir(sub);
      if (n.Below(2) == 0) m.Dir(sub + "/__pycache__");
      if (n.Below(4) == 0) m.Dir(sub + "/tests");
    }
  }
}

// A filler tree at BASE of COUNT directories, DEPTH levels at most: each
// new directory goes into one made before, picked at random, so that some
// grow wide and most stay small.
void Filler(Machine& m, Namer& n, const std::string& base, size_t count, int depth) {
  std::vector<std::pair<std::string, int>> made{{base, 0}};
  m.Dir(base);
  while (made.size() <= count) {
    const auto [parent, level] = made[n.Below(static_cast<int>(made.size()))];
    if (level >= depth) continue;
    std::string child = parent + "/" + n.Name();
    if (m.dirs.count(child)) continue;
    m.Dir(child);
    made.emplace_back(child, level + 1);
  }
}

void Repo(Machine& m, const std::string& path, std::vector<std::string> worktrees = {}) {
  m.Dir(path);
  m.File(path + "/README.md", "# " + path.substr(path.rfind('/') + 1) + "\n");
  m.File(path + "/.gitignore", "node_modules/\nbuild/\ntarget/\ndist/\n");
  m.repos.push_back({path, std::move(worktrees)});
}

void System(Machine& m, Namer& n) {
  m.Dirs("etc", {"systemd/system/multi-user.target.wants", "systemd/system/getty.target.wants",
                 "systemd/user", "systemd/network", "systemd/journald.conf.d", "apt/apt.conf.d",
                 "apt/sources.list.d", "apt/trusted.gpg.d", "apt/preferences.d", "nginx/sites-available",
                 "nginx/sites-enabled", "nginx/conf.d", "ssh/sshd_config.d", "default", "X11/xorg.conf.d",
                 "profile.d", "cron.d", "cron.daily", "ssl/certs", "ssl/private", "security/limits.d",
                 "sudoers.d", "udev/rules.d", "dpkg/dpkg.cfg.d", "ld.so.conf.d", "logrotate.d"});
  for (int i = 0; i < 60; ++i) m.Dir("etc/" + n.Name() + (n.Below(2) ? ".d" : ""));
  m.Dirs("usr", {"bin", "sbin", "games", "include/linux", "include/x86_64-linux-gnu/sys",
                 "lib/x86_64-linux-gnu", "lib/python3/dist-packages", "lib/systemd/system",
                 "local/bin", "local/lib/python3.11/dist-packages", "local/share", "local/src",
                 "share/man/man1", "share/man/man5", "share/man/man8", "share/fish/tools/web_config",
                 "share/fish/completions", "share/zoneinfo/Europe", "share/zoneinfo/America",
                 "share/icons/hicolor", "share/locale", "share/applications", "share/doc/man-db",
                 "share/doc/git", "share/doc/bash", "share/doc/systemd", "src/linux-headers"});
  for (int i = 0; i < 900; ++i) {
    std::string doc = "usr/share/doc/" + n.Name();
    m.Dir(doc);
    if (n.Below(5) == 0) m.Dir(doc + "/examples");
  }
  for (int i = 0; i < 120; ++i) m.Dir("usr/share/locale/" + n.Word(1) + "/LC_MESSAGES");
  for (const char* size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256", "scalable"}) {
    for (const char* cat : {"apps", "actions", "devices", "mimetypes", "places", "status"}) {
      m.Dir(std::string("usr/share/icons/hicolor/") + size + "/" + cat);
    }
  }
  Filler(m, n, "usr/include/" + n.Name(), 300, 4);
  Filler(m, n, "usr/lib/x86_64-linux-gnu/" + n.Name(), 700, 4);
  SitePackages(m, n, "usr/lib/python3/dist-packages", 900);
  Filler(m, n, "usr/share/" + n.Name(), 900, 5);
  Filler(m, n, "usr/src/linux-headers/" + n.Name(), 1200, 5);
  m.Dirs("var", {"log/apt", "log/journal", "log/nginx", "lib/apt/lists", "lib/dpkg/info",
                 "lib/systemd/coredump", "cache/apt/archives", "cache/man", "tmp", "spool/cron",
                 "backups", "mail"});
  m.Dirs("srv", {"www/html", "ftp/pub", "git"});
  m.Dirs("opt", {"google/chrome", "containerd/bin"});
  m.Dirs("tmp", {"systemd-private-8c5b2f1e4d3a-systemd-logind.service-f2Xq9d/tmp",
                 ".X11-unix", ".ICE-unix", "tmux-1000", "npm-build-3741/pkg/usr/share/doc",
                 "npm-build-3741/pkg/usr/lib", "vscode-typescript1000/kavoti"});
  m.Dirs("mnt", {"usb"});
  m.Dirs("media", {"dev"});
  m.Dirs("root", {"snap"});
  m.Link("bin", "usr/bin");
  m.Link("sbin", "usr/sbin");
  m.Link("lib", "usr/lib");
}

void Home(Machine& m, Namer& n) {
  const std::string h = kHome;
  const std::string s = h + "/src";

  // web: a Node project, its node_modules with the packages whose names meet
  // the project's own directories.
  Repo(m, s + "/web", {s + "/web-feature"});
  m.Dirs(s + "/web", {".github/workflows", "public/images", "public/fonts",
                      "src/components/Button", "src/components/Card", "src/components/Modal",
                      "src/components/Navbar", "src/components/Form/fields", "src/hooks",
                      "src/pages/about", "src/pages/blog", "src/styles", "src/utils", "src/assets/icons",
                      "dist/assets", "tests/unit", "tests/e2e", ".vscode"});
  NodeModules(m, n, s + "/web", 4200,
              {"react/cjs", "react/umd", "react-dom/cjs", "typescript/lib", "typescript/bin",
               "api-client/dist", "api-client/src", "@mui/material/Button", "@mui/material/Card",
               "loglevel/lib", "webpack/lib", "webpack/bin", "webpack/hot", "@babel/core/lib",
               "hooks-kit/dist"});
  m.worktreeDirs.insert({s + "/web-feature/src/components/Button", s + "/web-feature/src/hooks",
                         s + "/web-feature/public"});

  // monorepo: packages with their own src, dist, build and types, beside a
  // node_modules where those names abound.
  Repo(m, s + "/monorepo");
  m.Dirs(s + "/monorepo", {".github/workflows", "packages/api/src/routes", "packages/api/test",
                           "packages/app/src/views", "packages/app/public", "packages/app/dist/assets",
                           "packages/app/build/static", "packages/ui/src/atoms", "packages/ui/stories",
                           "packages/shared/types", "packages/shared/lib", "scripts", "docs"});
  NodeModules(m, n, s + "/monorepo", 5200,
              {"autoprefixer/lib", "autoprefixer/src", "typescript/lib", "typescript/bin",
               "@types/node", "@types/react", "rollup/dist", "vite/dist", "esbuild/bin",
               "postcss/lib", "eslint/lib", "eslint/bin", "shared-utils/dist"});

  // More Node projects of 1,000 to 3,000 directories in node_modules.
  const std::pair<const char*, size_t> kNode[] = {
      {"blog", 1000}, {"docs-site", 1500}, {"design-system", 2000}, {"mobile", 3000}};
  for (const auto& [name, size] : kNode) {
    Repo(m, s + "/" + name);
    m.Dirs(s + "/" + name, {"src/components", "src/lib", "assets", "dist", ".github/workflows"});
    NodeModules(m, n, s + "/" + name, size, {"react/cjs", "typescript/lib"});
  }

  // api: Go, vendored, with a worktree for a hotfix.
  Repo(m, s + "/api", {s + "/api-hotfix"});
  m.Dirs(s + "/api", {"cmd/api", "cmd/worker", "internal/handlers", "internal/models", "internal/store",
                      "internal/middleware", "internal/config", "pkg/client", "pkg/auth", "bin", "tmp",
                      "migrations", "docs", "scripts", ".github/workflows",
                      "vendor/github.com/spf13/cobra", "vendor/github.com/spf13/pflag",
                      "vendor/github.com/gorilla/mux", "vendor/github.com/lib/pq",
                      "vendor/github.com/stretchr/testify/assert", "vendor/golang.org/x/sys/unix"});
  GoModules(m, n, s + "/api/vendor", 1600, false);
  m.File(s + "/api/vendor/modules.txt", "# github.com/spf13/cobra v1.8.0\n");
  m.worktreeDirs.insert({s + "/api-hotfix/internal/handlers", s + "/api-hotfix/internal/models",
                         s + "/api-hotfix/cmd/api"});
  for (const char* name : {"cli-go", "payments"}) {
    Repo(m, s + "/" + name);
    m.Dirs(s + "/" + name, {"cmd", "internal/core", "internal/ledger", "bin"});
    GoModules(m, n, s + "/" + name + "/vendor", 900, false);
  }

  // dotfiles: its own etc and bin, config three levels above lua.
  Repo(m, s + "/dotfiles");
  m.Dirs(s + "/dotfiles", {"config/nvim/lua/plugins", "config/nvim/lua/config", "config/nvim/after/ftplugin",
                           "config/fish/functions", "config/fish/conf.d", "config/git", "config/tmux",
                           "etc/X11", "etc/profile.d", "etc/sudoers.d", "bin", "scripts"});

  // Python with a virtualenv and CI.
  Repo(m, s + "/ml-pipeline");
  m.Dirs(s + "/ml-pipeline", {"src/ml_pipeline/models", "src/ml_pipeline/data", "src/ml_pipeline/features",
                              "src/ml_pipeline/training", "tests/unit", "notebooks", "configs", "scripts",
                              ".github/workflows", ".pytest_cache/v",
                              ".venv/bin", ".venv/include",
                              ".venv/lib/python3.11/site-packages/numpy/core",
                              ".venv/lib/python3.11/site-packages/numpy/linalg",
                              ".venv/lib/python3.11/site-packages/numpy/random",
                              ".venv/lib/python3.11/site-packages/pandas/core"});
  SitePackages(m, n, s + "/ml-pipeline/.venv/lib/python3.11/site-packages", 2500);
  Repo(m, s + "/data-tools");
  m.Dirs(s + "/data-tools", {"data_tools/io", "tests", ".github/workflows",
                             ".venv/lib/python3.11/site-packages/numpy/core"});
  SitePackages(m, n, s + "/data-tools/.venv/lib/python3.11/site-packages", 1500);

  // Gradle: sources beside a build tree that repeats their names.
  Repo(m, s + "/android-app");
  m.Dirs(s + "/android-app", {"src/main/java/com/example/app/ui", "src/main/java/com/example/app/data",
                              "src/main/res/layout", "src/main/res/values", "src/main/assets",
                              "src/test/java/com/example/app", "gradle/wrapper", ".gradle/8.5",
                              "build/classes/java/main/com/example/app", "build/generated/source/buildConfig",
                              "build/intermediates/javac/debug", "build/intermediates/res/merged",
                              "build/outputs/apk/debug", "build/tmp/kotlin-classes"});
  Filler(m, n, s + "/android-app/build/intermediates/" + n.Name(), 1500, 5);
  Repo(m, s + "/auth-service");
  m.Dirs(s + "/auth-service", {"src/main/kotlin/com/example/auth", "src/test/kotlin", "build/classes/kotlin"});
  Filler(m, n, s + "/auth-service/build/" + n.Name(), 1200, 5);

  // Cargo: target with its CACHEDIR.TAG, debug and release.
  Repo(m, s + "/rust-tool");
  m.Dirs(s + "/rust-tool", {"src/bin", "src/cli", "src/parser", "tests", "benches", "target/debug/deps",
                            "target/debug/examples", "target/release/deps", "target/debug/.fingerprint"});
  m.File(s + "/rust-tool/target/CACHEDIR.TAG", "Signature: 8a477f597d28d172789f06886806bc55\n");
  for (int i = 0; i < 700; ++i) {
    std::string crate = n.Name() + "-" + n.Hash(16);
    m.Dir(s + "/rust-tool/target/debug/build/" + crate + "/out");
    m.Dir(s + "/rust-tool/target/debug/.fingerprint/" + crate);
    if (i % 2 == 0) m.Dir(s + "/rust-tool/target/debug/incremental/" + crate + "/" + n.Hash(12));
    if (i % 3 == 0) m.Dir(s + "/rust-tool/target/release/build/" + crate);
  }

  // Smaller repositories.
  Repo(m, s + "/infra");
  m.Dirs(s + "/infra", {"modules/vpc", "modules/eks", "environments/prod", "environments/staging"});
  Repo(m, s + "/game");
  m.Dirs(s + "/game", {"src/engine", "src/render", "assets/textures", "build/CMakeFiles"});
  Filler(m, n, s + "/game/build/CMakeFiles/" + n.Name(), 400, 4);
  Repo(m, s + "/kernel-module");
  m.Dirs(s + "/kernel-module", {"src", "include", "build"});
  Repo(m, s + "/notes");
  m.Dirs(s + "/notes", {"2023", "2024", "drafts"});
  Repo(m, s + "/scripts");
  m.Dirs(s + "/scripts", {"backup", "deploy"});

  // Dot directories: configuration, caches, shares, package stores.
  m.Dirs(h + "/.config", {"nvim/lua", "fish/functions", "git", "Code/User", "systemd/user", "htop", "gh"});
  Filler(m, n, h + "/.config/" + n.Name(), 250, 3);
  m.Dirs(h + "/.cache", {"pip/http", "yarn/v6", "mozilla/firefox", "fontconfig"});
  for (int i = 0; i < 256; ++i) m.Dir(h + "/.cache/go-build/" + n.Hex(2));
  Filler(m, n, h + "/.cache/yarn/v6/" + n.Name(), 3000, 3);
  m.Dirs(h + "/.local", {"share/applications", "share/fonts", "state", "bin",
                         "lib/python3.11/site-packages"});
  Filler(m, n, h + "/.local/share/" + n.Name(), 500, 4);
  for (int i = 0; i < 600; ++i) m.Dir(h + "/.npm/_cacache/content-v2/sha512/" + n.Hex(2) + "/" + n.Hex(2));
  Filler(m, n, h + "/.cargo/registry/src/" + n.Name(), 1200, 4);
  m.Dirs(h, {".ssh", ".gnupg/private-keys-v1.d", ".vscode/extensions"});

  // The Go module cache, with a systemd five levels down.
  m.Dirs(h + "/go", {"bin", "pkg/mod/github.com/systemd/go-systemd/v22@v22.5.0/dbus",
                     "pkg/mod/github.com/spf13/cobra@v1.8.0/doc", "pkg/mod/cache/download/github.com"});
  GoModules(m, n, h + "/go/pkg/mod", 8000, true);

  // Unpacked archives.
  const std::string dl = h + "/Downloads";
  m.Dirs(dl + "/linux-6.1", {"drivers/net/ethernet/intel/e1000e", "drivers/net/ethernet/intel/igb",
                             "drivers/net/ethernet/broadcom", "drivers/gpu/drm/i915", "drivers/usb/core",
                             "include/linux", "include/uapi/linux", "arch/x86/include/asm", "fs/ext4",
                             "Documentation/admin-guide", "tools/include/linux", "scripts", "kernel",
                             "mm", "net/ipv4", "sound/core", "crypto", "security"});
  for (const char* top : {"drivers", "arch", "fs", "Documentation", "tools", "sound", "net"}) {
    Filler(m, n, dl + "/linux-6.1/" + top + "/" + n.Name(), 700, 5);
  }
  m.Dirs(dl + "/node-v20.11.0-linux-x64", {"bin", "include/node/openssl", "share/doc/node", "share/man/man1",
                                           "lib/node_modules/npm/bin", "lib/node_modules/corepack/dist"});
  Filler(m, n, dl + "/node-v20.11.0-linux-x64/lib/node_modules/npm/node_modules", 400, 3);
  m.Dirs(dl + "/apache-tomcat-10.1.18", {"bin", "conf", "lib", "logs", "temp", "webapps/ROOT",
                                         "webapps/docs", "webapps/examples", "webapps/manager"});
  m.Dirs(dl + "/go1.22.0.linux-amd64/go", {"bin", "pkg/tool/linux_amd64", "src/net/http", "src/os", "misc"});
  Filler(m, n, dl + "/go1.22.0.linux-amd64/go/src/" + n.Name(), 1800, 4);
  m.Dirs(dl, {"vacation photos/day 1", "vacation photos/day 2", "protobuf-25.1/src/google/protobuf"});

  // The home's own places, names with blanks, a link.
  m.Dirs(h, {"bin", "tmp/scratch", "tmp/new folder", "Public", "srv/www", "Desktop", "Templates",
             "Music/albums", "Videos", "Pictures/Screenshots", "Pictures/Vacation 2023",
             "Documents/My Projects/thesis", "Documents/My Projects/website-old",
             "Documents/Tax Returns 2023", "Documents/notes"});
  Filler(m, n, h + "/Pictures/Vacation 2023", 300, 2);
  m.Link(h + "/work", "src");
}

Machine Build() {
  Machine m;
  Namer n;
  System(m, n);
  Home(m, n);
  return m;
}

// Runs ARGS in DIR, its output (and with QUIET its complaints) dropped.
bool Run(const std::vector<std::string>& args, const std::string& dir, bool quiet = false) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    if (null >= 0 && quiet) dup2(null, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "make_home: failed in %s:", dir.c_str());
    for (const std::string& a : args) fprintf(stderr, " %s", a.c_str());
    fprintf(stderr, "\n");
    return false;
  }
  return true;
}

// git with a fixed identity, date and branch, so that the objects (and so
// the directories under .git/objects) are the same on every run.
std::vector<std::string> Git(std::initializer_list<std::string> rest) {
  std::vector<std::string> args{"git", "-c", "user.name=Dev", "-c", "user.email=dev@example.invalid",
                                "-c", "init.defaultBranch=main", "-c", "commit.gpgsign=false"};
  args.insert(args.end(), rest.begin(), rest.end());
  return args;
}

bool MakeDir(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
  fprintf(stderr, "make_home: mkdir %s: %s\n", path.c_str(), strerror(errno));
  return false;
}

int Make(const Machine& m, const std::string& root) {
  const std::string partial = root + ".partial";
  struct stat st;
  if (stat(root.c_str(), &st) == 0) {
    fprintf(stderr, "make_home: %s exists\n", root.c_str());
    return 1;
  }
  if (stat(partial.c_str(), &st) == 0 && !Run({"rm", "-rf", partial}, "/")) return 1;
  if (!MakeDir(partial)) return 1;
  for (const std::string& d : m.dirs) {
    if (!d.empty() && !MakeDir(partial + "/" + d)) return 1;
  }
  for (const auto& [path, content] : m.files) {
    std::ofstream out(partial + "/" + path);
    out << content;
    if (!out) {
      fprintf(stderr, "make_home: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  for (const auto& [path, target] : m.links) {
    if (symlink(target.c_str(), (partial + "/" + path).c_str()) != 0) {
      fprintf(stderr, "make_home: symlink %s: %s\n", path.c_str(), strerror(errno));
      return 1;
    }
  }
  setenv("GIT_AUTHOR_DATE", "2024-03-01T09:00:00Z", 1);
  setenv("GIT_COMMITTER_DATE", "2024-03-01T09:00:00Z", 1);
  setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
  setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
  for (const Machine::Repo& r : m.repos) {
    const std::string dir = partial + "/" + r.path;
    if (!Run(Git({"init", "-q", "."}), dir) || !Run(Git({"add", "README.md", ".gitignore"}), dir) ||
        !Run(Git({"commit", "-q", "-m", "Start"}), dir)) {
      return 1;
    }
    for (const std::string& w : r.worktrees) {
      std::string branch = w.substr(w.rfind('/') + 1);
      if (!Run(Git({"worktree", "add", "-q", "-b", branch, partial + "/" + w}), dir)) return 1;
    }
  }
  for (const std::string& d : m.worktreeDirs) {
    for (size_t slash = d.find('/'); slash != std::string::npos; slash = d.find('/', slash + 1)) {
      if (!MakeDir(partial + "/" + d.substr(0, slash))) return 1;
    }
    if (!MakeDir(partial + "/" + d)) return 1;
  }
  if (rename(partial.c_str(), root.c_str()) != 0) {
    fprintf(stderr, "make_home: rename to %s: %s\n", root.c_str(), strerror(errno));
    return 1;
  }
  // The worktrees were made with the partial name in their links to the
  // repository and back; git mends them where they are now.
  for (const Machine::Repo& r : m.repos) {
    for (const std::string& w : r.worktrees) {
      if (!Run(Git({"worktree", "repair", root + "/" + w}), root + "/" + r.path, true)) return 1;
    }
  }
  printf("directories=%zu\nhome_directories=%zu\nrepositories=%zu\n", m.dirs.size() + m.worktreeDirs.size(),
         m.CountUnder(kHome) + m.worktreeDirs.size(), m.repos.size());
  return 0;
}

// A path of the table: "~" the home, "/" the root; returned from the root.
bool FromRoot(const std::string& written, std::string& path) {
  if (written == "~") path = kHome;
  else if (written.compare(0, 2, "~/") == 0) path = std::string(kHome) + written.substr(1);
  else if (written == "/") path = "";
  else if (written[0] == '/') path = written.substr(1);
  else return false;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return true;
}

std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, sep)) fields.push_back(field);
  return fields;
}

// Checks an intention table: lines of tab-separated fields
//   KIND  START  MEANT  TYPED...
// KIND go (q should end in MEANT, or in one of the paths of MEANT separated
// by " | "), spell (q should stay and name MEANT as the nearest spelling) or
// stay (q should stay, status 1; MEANT is "-"). "#" starts a comment line.
int Check(const Machine& m, const char* table) {
  std::ifstream in(table);
  if (!in) {
    fprintf(stderr, "make_home: cannot read %s\n", table);
    return 2;
  }
  std::set<std::string> finished(m.dirs);
  finished.insert(m.worktreeDirs.begin(), m.worktreeDirs.end());
  for (const Machine::Repo& r : m.repos) finished.insert(r.worktrees.begin(), r.worktrees.end());
  auto isDir = [&](const std::string& p) {
    if (finished.count(p)) return true;
    auto link = m.links.find(p);
    if (link == m.links.end()) return false;
    std::string target = link->second[0] == '/' ? link->second.substr(1)
                                                : p.substr(0, p.rfind('/') + 1) + link->second;
    return finished.count(target) > 0;
  };
  int faults = 0, rows = 0;
  auto fault = [&](int line, const std::string& what) {
    printf("%s:%d: %s\n", table, line, what.c_str());
    ++faults;
  };
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    ++rows;
    std::vector<std::string> f = Split(line, '\t');
    if (f.size() < 3) {
      fault(number, "fewer than three fields");
      continue;
    }
    const std::string& kind = f[0];
    std::string start;
    if (!FromRoot(f[1], start) || !isDir(start)) fault(number, "start " + f[1] + " is no directory");
    if (kind == "stay") {
      if (f[2] != "-") fault(number, "a stay row means \"-\"");
    } else if (kind == "go" || kind == "spell") {
      size_t at = 0;
      for (;;) {
        size_t bar = f[2].find(" | ", at);
        std::string meant = f[2].substr(at, bar == std::string::npos ? bar : bar - at), path;
        if (!FromRoot(meant, path) || !isDir(path)) fault(number, "meant " + meant + " is no directory");
        if (bar == std::string::npos) break;
        at = bar + 3;
      }
    } else {
      fault(number, "kind " + kind + " is none of go, spell, stay");
    }
    for (size_t i = 3; i < f.size(); ++i) {
      const std::string& word = f[i];
      std::string last = word.substr(word.rfind('/') + 1);
      if (!last.empty() && strchr(kFillerInitials, tolower(static_cast<unsigned char>(last[0])))) {
        fault(number, "typed " + word + " begins as filler names do");
      }
      std::string path;
      if (kind == "stay" && FromRoot(word, path) && isDir(path)) fault(number, "typed " + word + " is a directory");
    }
  }
  if (rows < 30) fault(0, "fewer than 30 intentions");
  return faults == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "--list") == 0) {
    Machine m = Build();
    for (const std::string& d : m.dirs) {
      if (!d.empty()) printf("d %s\n", d.c_str());
    }
    for (const std::string& d : m.worktreeDirs) printf("d %s\n", d.c_str());
    for (const auto& [path, target] : m.links) printf("l %s -> %s\n", path.c_str(), target.c_str());
    for (const auto& [path, content] : m.files) printf("f %s\n", path.c_str());
    return 0;
  }
  if (argc == 3 && strcmp(argv[1], "--check") == 0) return Check(Build(), argv[2]);
  if (argc == 2 && argv[1][0] != '-') return Make(Build(), argv[1]);
  fprintf(stderr, "usage: make_home ROOT | --list | --check TABLE\n");
  return 2;
}
