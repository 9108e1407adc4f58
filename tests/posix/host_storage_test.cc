// The host storage over small temporary trees: presented names and aliases,
// lookup, hidden, system and linked entries, unreadable directories, wide
// directories, what a listing costs, and the drive table.
#include "host_storage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/seam/dos_codes.h"
#include "storage.h"
#include "system_mounts.h"
#include "temp_tree.h"

namespace {

using storage::Components;
using temp_tree::Node;
using temp_tree::TempTree;

constexpr int kC = 3;
constexpr int16_t kPathNotFound = dos::ErrorResult(dos::kPathNotFound);
constexpr int16_t kAccessDenied = dos::ErrorResult(dos::kAccessDenied);
constexpr int kD = 4;

// Names a DOS path can carry and names it cannot, upper-case twins among them.
const std::vector<Node> kAwkwardNames = {
    {'d', "Documents"},
    {'d', "node_modules"},
    {'f', "readme.txt"},
    {'d', "a.b.c"},
    {'d', "with blank"},
    {'d', "caf\xC3\xA9"},
    {'d', "A\xCC\x88rzte"},  // stored decomposed: A and a combining diaeresis
    {'d',
     "stra\xC3\x9F"
     "e"},
    {'d', "bad\xFFname"},  // not UTF-8
    {'d', ".hidden"},
    {'d', "DOC"},
    {'d', "Doc"},
    {'d', "doc"},
    {'d', "DOC~1"},
    {'d', "back\\slash"},
    {'d', "tab\tname"},
    {'d', " lead"},
    {'d', "trail "},
    {'l', "link", "Documents"},
    {'l', "dangling", "nowhere"},
};

void UseDrives(const std::string& spec) {
  std::string error;
  ASSERT_TRUE(host_storage::ConfigureDrives(spec.c_str(), error)) << error;
}

std::string Listed(int drive, const Components& dir, int16_t* code = nullptr) {
  std::vector<storage::Entry> entries;
  int16_t result = storage::List(drive, dir, entries);
  if (code != nullptr) *code = result;
  std::string text;
  for (const storage::Entry& entry : entries) {
    text += std::string(entry.name) + "(" + std::to_string(entry.attribute) + ") ";
  }
  return text;
}

TEST(HostStorage, PresentsNamesUpperCasedAndAliasesOnlyWhatAPathCannotCarry) {
  TempTree tree(kAwkwardNames);
  UseDrives("C=" + tree.root());
  // Sorted by presented name; twins and uncarryable names by alias, the
  // numbers skipping the plain name DOC~1 that another entry shows.
  EXPECT_EQ(
      Listed(kC, {}),
      ".HIDDEN(18) A.B.C(16) BACKSL~1(16) BAD\xFFNAME(16) CAF\xC3\x89(16) DANGLING(32) DOC(16) "
      "DOCUMENTS(16) DOC~1(16) DOC~2(16) DOC~3(16) LEAD~1(16) LINK(16) NODE_MODULES(16) "
      "README.TXT(32) STRASSE(16) TABNAM~1(16) TRAIL~1(16) WITH BLANK(16) \xC3\x84RZTE(16) ");
}

TEST(HostStorage, AliasesDependOnTheContentsAloneNotOnTheOrderOfMaking) {
  std::vector<Node> reversed(kAwkwardNames.rbegin(), kAwkwardNames.rend());
  TempTree first(kAwkwardNames);
  TempTree second(reversed);
  UseDrives("C=" + first.root() + ";D=" + second.root());
  EXPECT_EQ(Listed(kC, {}), Listed(kD, {}));
}

TEST(HostStorage, LookupTakesThePresentedNameFirstThenTheHostNameInAnyCase) {
  TempTree tree(kAwkwardNames);
  UseDrives("C=" + tree.root());
  struct Case {
    const char* typed;
    const char* presented;  // nullptr: not found
    const char* host;       // the host entry it names
    bool directory;
  };
  const Case cases[] = {
      {"DOC", "DOC", "DOC", true},  // shown under that name: wins over the twins
      {"doc", "DOC", "DOC", true},
      {"Doc", "DOC", "DOC", true},
      {"DOC~1", "DOC~1", "DOC~1", true},
      {"DOC~2", "DOC~2", "Doc", true},
      {"doc~3", "DOC~3", "doc", true},
      {"documents", "DOCUMENTS", "Documents", true},
      {"back\\slash", "BACKSL~1", "back\\slash", true},  // host names, any case
      {"BACK\\SLASH", "BACKSL~1", "back\\slash", true},
      {" lead", "LEAD~1", " lead", true},
      {"TRAIL ", "TRAIL~1", "trail ", true},
      {"caf\xC3\xA9", "CAF\xC3\x89", "caf\xC3\xA9", true},
      {"CAF\xC3\x89", "CAF\xC3\x89", "caf\xC3\xA9", true},      // beyond ASCII, any case
      {"cafe\xCC\x81", "CAF\xC3\x89", "caf\xC3\xA9", true},     // typed decomposed
      {"\xC3\xA4rzte", "\xC3\x84RZTE", "A\xCC\x88rzte", true},  // stored decomposed
      {"STRASSE", "STRASSE",
       "stra\xC3\x9F"
       "e",
       true},
      {"BAD\xFFNAME", "BAD\xFFNAME", "bad\xFFname", true},  // byte for byte
      {"bad\xFEname", nullptr, nullptr, false},
      {"link", "LINK", "link", true},            // a link to a directory is one
      {"dangling", "DANGLING", nullptr, false},  // a link to nothing is a file
      {"readme.txt", "README.TXT", nullptr, false},
      {"nothing", nullptr, nullptr, false},
      {"", nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string presented;
    bool directory = !c.directory;
    int16_t code = storage::Lookup(kC, {}, c.typed, presented, directory);
    if (c.presented == nullptr) {
      EXPECT_EQ(code, kPathNotFound);
      continue;
    }
    ASSERT_EQ(code, 0);
    EXPECT_EQ(presented, c.presented);
    EXPECT_EQ(directory, c.directory);
    if (c.host != nullptr) {
      std::string host;
      ASSERT_TRUE(host_storage::HostPath(kC, {presented}, host));
      EXPECT_EQ(host, tree.Path(c.host));
    }
  }
}

// A link to a directory is entered as one. A walk never lists it; once the
// person stands in it (a name typed or matched, entered), it is listed
// through, named as the link, and a walk may start there, but once they
// have left it no walk lists it again.
TEST(HostStorage, ALinkIsListedOnlyOnThePersonsOwnWay) {
  TempTree tree({{'d', "real"}, {'d', "real/inside"}, {'l', "link", "real"}});
  UseDrives("C=" + tree.root());
  auto walkListed = [](int16_t* code) {
    storage::ExpectWalkListing(kC, "LINK");
    return Listed(kC, {"LINK"}, code);
  };
  int16_t code = 0;
  EXPECT_EQ(walkListed(&code), "");
  EXPECT_EQ(code, kPathNotFound);
  EXPECT_EQ(Listed(kC, {"LINK"}, &code), "");
  storage::Entered(kC, {"LINK"});
  EXPECT_EQ(Listed(kC, {"LINK"}, &code), "INSIDE(16) ");
  EXPECT_EQ(code, 0);
  std::string presented;
  bool directory = false;
  EXPECT_EQ(storage::Lookup(kC, {"LINK"}, "INSIDE", presented, directory), 0);
  EXPECT_TRUE(directory);
  std::string hostPath;
  EXPECT_TRUE(host_storage::HostPath(kC, {"LINK", "INSIDE"}, hostPath));
  EXPECT_EQ(hostPath, tree.Path("link/inside"));
  EXPECT_EQ(walkListed(&code), "INSIDE(16) ");
  storage::Entered(kC, {});
  EXPECT_EQ(walkListed(&code), "");
  EXPECT_EQ(code, kPathNotFound);
  EXPECT_EQ(Listed(kC, {"REAL"}), "INSIDE(16) ");
}

TEST(HostStorage, DriveRootsMayThemselvesBeReachedThroughALink) {
  TempTree tree({{'d', "real"}, {'d', "real/inside"}, {'l', "link", "real"}});
  UseDrives("C=" + tree.Path("link"));
  EXPECT_EQ(host_storage::DriveRoot(kC), tree.Path("real"));
  EXPECT_EQ(Listed(kC, {}), "INSIDE(16) ");
}

TEST(HostStorage, KernelFilesystemsAreSystemEntries) {
  struct stat st;
  if (stat("/proc/self", &st) != 0) GTEST_SKIP() << "no /proc here";
  UseDrives("C=/");
  std::string root = Listed(kC, {});
  EXPECT_NE(root.find("PROC(20) "), std::string::npos) << root;
  EXPECT_NE(root.find("USR(16) "), std::string::npos) << root;
}

TEST(SystemMounts, TheTopMountOfAPointDecides) {
  const std::string mountinfo =
      "22 28 0:21 / /proc rw,relatime shared:12 - proc proc rw\n"
      "23 28 0:22 / /sys rw,relatime - sysfs sysfs rw\n"
      "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
      "30 28 0:40 / /tmp rw - tmpfs tmpfs rw\n"
      "31 28 0:41 / /boot/efi rw - autofs systemd-1 rw,fd=40\n"
      "32 31 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
      "33 28 0:42 / /net rw - autofs /etc/auto.net rw\n"
      "34 28 0:43 / /mnt/with\\040blank rw - cgroup2 cgroup2 rw\n"
      "broken line\n";
  std::vector<std::string> expected = {"/mnt/with blank", "/net", "/proc", "/sys"};
  EXPECT_EQ(system_mounts::PseudoMountPoints(mountinfo), expected);
}

// A listing on a dead server or a stuck FUSE program can block for
// minutes: the walk passes over network and FUSE mounts, unless a drive
// lives on one.
TEST(SystemMounts, NetworkAndFuseMountsArePassedOverUnlessADriveLiesOnThem) {
  const std::string mountinfo =
      "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
      "22 28 0:21 / /proc rw - proc proc rw\n"
      "40 28 0:50 / /mnt/nfs rw - nfs4 server:/export rw\n"
      "41 28 0:51 / /mnt/smb rw - cifs //server/share rw\n"
      "42 28 0:52 / /mnt/smb3 rw - smb3 //server/other rw\n"
      "43 28 0:53 / /home/u/remote rw - fuse.sshfs u@host: rw\n"
      "44 28 0:54 / /home/u/cloud rw - fuse rclone rw\n"
      "45 28 8:17 / /media/usb rw - fuseblk /dev/sdb1 rw\n"
      "46 28 8:18 / /data rw - xfs /dev/sdc1 rw\n";
  struct Case {
    const char* name;
    std::vector<std::string> roots;
    std::vector<std::string> passedOver;
  };
  const std::vector<std::string> all = {"/home/u/cloud", "/home/u/remote", "/mnt/nfs",
                                        "/mnt/smb",      "/mnt/smb3",      "/proc"};
  const Case cases[] = {
      {"the whole disk as a drive", {"/"}, all},
      {"a drive on a share",
       {"/", "/mnt/nfs/projects"},
       {"/home/u/cloud", "/home/u/remote", "/mnt/smb", "/mnt/smb3", "/proc"}},
      {"a drive that is the mount itself",
       {"/home/u/remote"},
       {"/home/u/cloud", "/mnt/nfs", "/mnt/smb", "/mnt/smb3", "/proc"}},
      {"a drive beside it, not on it", {"/mnt/smb3x"}, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(system_mounts::PassedOverPoints(mountinfo, c.roots), c.passedOver);
  }
}

// The same through the storage, over a fake mount table: the walk sees the
// share as a system entry and never lists it; a typed path enters it.
TEST(HostStorage, TheWalkPassesOverANetworkMountAndATypedPathEntersIt) {
  TempTree tree({{'d', "c"}, {'d', "c/share"}, {'d', "c/share/inside"}, {'d', "c/local"}});
  host_storage::UseMountTable("28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                              "40 28 0:50 / " + tree.Path("c/share") +
                              " rw - nfs4 server:/export rw\n");
  UseDrives("C=" + tree.Path("c"));
  EXPECT_EQ(Listed(kC, {}), "LOCAL(16) SHARE(20) ");
  std::string presented;
  bool directory = false;
  EXPECT_EQ(storage::Lookup(kC, {}, "SHARE", presented, directory), 0);
  EXPECT_TRUE(directory);
  EXPECT_EQ(Listed(kC, {"SHARE"}), "INSIDE(16) ");
  // A drive that lives on the share is walked, and so is the share.
  UseDrives("C=" + tree.Path("c") + ";D=" + tree.Path("c/share"));
  EXPECT_EQ(Listed(kC, {}), "LOCAL(16) SHARE(16) ");
  host_storage::UseMountTable(system_mounts::MountTableOfThisProcess());
  UseDrives("C=" + tree.Path("c"));
}

TEST(HostStorage, AnUnreadableDirectoryListsNothingAndFailsQuietly) {
  TempTree tree({{'d', "open"},
                 {'d', "open/inside"},
                 {'d', "locked"},
                 {'d', "locked/inner"},
                 {'d', "passage"},
                 {'d', "passage/Beyond"},
                 {'d', "passage/Beyond/deep"}});
  chmod(tree.Path("locked").c_str(), 0);
  chmod(tree.Path("passage").c_str(), 0311);  // may be passed through, not read
  std::string spec = "C=" + tree.root();
  // Each check is one bit, so the child's exit status says which failed.
  int failed = temp_tree::AsUnprivileged([&spec]() {
    std::string error;
    if (!host_storage::ConfigureDrives(spec.c_str(), error)) return 1;
    int bits = 0;
    int16_t code = 0;
    if (Listed(kC, {}) != "LOCKED(16) OPEN(16) PASSAGE(16) ") bits |= 2;
    if (!Listed(kC, {"LOCKED"}, &code).empty() || code != kAccessDenied) bits |= 4;
    std::string presented;
    bool directory = false;
    if (storage::Lookup(kC, {"LOCKED"}, "INNER", presented, directory) == 0) bits |= 8;
    // The start-up's own chain may go through the passage all the same.
    Components chain;
    if (!host_storage::PresentChain(kC, {"passage", "Beyond"}, chain) ||
        chain != Components{"PASSAGE", "BEYOND"}) {
      bits |= 16;
    }
    if (Listed(kC, {"PASSAGE", "BEYOND"}) != "DEEP(16) ") bits |= 32;
    if (Listed(kC, {"OPEN"}) != "INSIDE(16) ") bits |= 64;
    return bits;
  });
  EXPECT_EQ(failed, 0);
}

// A directory that may be passed through but not read: a typed path goes
// through it by the names themselves, as cd goes, in the case the tail gives
// them (upper) or in lower case.
TEST(HostStorage, ATypedPathPassesThroughADirectoryThatCannotBeRead) {
  TempTree tree({{'d', "passage"},
                 {'d', "passage/beyond"},
                 {'d', "passage/beyond/deep"},
                 {'d', "passage/UP"},
                 {'f', "passage/file"},
                 {'l', "passage/link", "beyond"}});
  chmod(tree.Path("passage").c_str(), 0311);
  std::string spec = "C=" + tree.root();
  int failed = temp_tree::AsUnprivileged([&spec]() {
    std::string error;
    if (!host_storage::ConfigureDrives(spec.c_str(), error)) return 1;
    int bits = 0;
    std::string presented;
    bool directory = false;
    if (storage::Lookup(kC, {"PASSAGE"}, "BEYOND", presented, directory) != 0 ||
        presented != "BEYOND" || !directory) {
      bits |= 2;
    }
    if (storage::Lookup(kC, {"PASSAGE"}, "UP", presented, directory) != 0) bits |= 4;
    if (storage::Lookup(kC, {"PASSAGE"}, "FILE", presented, directory) != 0 || directory) {
      bits |= 8;
    }
    if (storage::Lookup(kC, {"PASSAGE"}, "NONE", presented, directory) != kPathNotFound) bits |= 16;
    if (Listed(kC, {"PASSAGE", "BEYOND"}) != "DEEP(16) ") bits |= 32;
    std::string hostPath;
    if (!host_storage::HostPath(kC, {"PASSAGE", "BEYOND", "DEEP"}, hostPath)) bits |= 64;
    int16_t code = 0;
    Listed(kC, {"PASSAGE", "LINK"}, &code);
    if (code != kPathNotFound) bits |= 128;
    return bits;
  });
  EXPECT_EQ(failed, 0);
}

TEST(HostStorage, AVanishedDirectoryFailsItsListing) {
  TempTree tree({{'d', "gone"}, {'d', "gone/child"}});
  UseDrives("C=" + tree.root());
  EXPECT_EQ(Listed(kC, {"GONE"}), "CHILD(16) ");
  rmdir(tree.Path("gone/child").c_str());
  rmdir(tree.Path("gone").c_str());
  int16_t code = 0;
  EXPECT_EQ(Listed(kC, {"GONE"}, &code), "");
  EXPECT_EQ(code, kPathNotFound);
}

TEST(HostStorage, AWideDirectoryIsListedWholeAndInOrder) {
  TempTree tree;
  for (int i = 449; i >= 0; --i) {
    char name[8];
    snprintf(name, sizeof name, "d%03d", i);
    tree.Add({'d', name});
  }
  UseDrives("C=" + tree.root());
  std::vector<storage::Entry> entries;
  ASSERT_EQ(storage::List(kC, {}, entries), 0);
  ASSERT_EQ(entries.size(), 450u);
  EXPECT_EQ(entries.front().name, "D000");
  EXPECT_EQ(entries[400].name, "D400");
  EXPECT_EQ(entries.back().name, "D449");
}

TEST(HostStorage, AWalkOpensEachDirectoryOnceAndLooksUpWithoutListing) {
  TempTree tree(
      {{'d', "a"}, {'d', "a/b"}, {'d', "a/b/c"}, {'d', "a/b/c/d"}, {'d', "a/x"}, {'d', "a/b/y"}});
  UseDrives("C=" + tree.root());
  const std::vector<Components> walk = {
      {}, {"A"}, {"A", "B"}, {"A", "X"}, {"A", "B", "C"}, {"A", "B", "Y"}, {"A", "B", "C", "D"}};
  uint64_t before = host_storage::DirectoriesOpened();
  for (const Components& dir : walk) {
    // The machine resolves each directory name by name before it lists it.
    Components parent;
    for (const std::string& name : dir) {
      std::string presented;
      bool directory = false;
      ASSERT_EQ(storage::Lookup(kC, parent, name, presented, directory), 0);
      parent.push_back(presented);
    }
    std::vector<storage::Entry> entries;
    ASSERT_EQ(storage::List(kC, dir, entries), 0);
    // And queues its subdirectories, as the core's walk does.
    std::string path;
    for (const std::string& name : dir) path += (path.empty() ? "" : "\\") + name;
    for (const storage::Entry& entry : entries) {
      if ((entry.attribute & 16) != 0) storage::WalkQueued(kC, path, entry.name);
    }
  }
  EXPECT_EQ(host_storage::DirectoriesOpened() - before, walk.size());
}

// A match is acted on at the end of its level, after the walk has listed
// other directories: the wide directory it was found in is not read again.
TEST(HostStorage, AMatchInAWideDirectoryIsLookedUpWithoutListingItAgain) {
  TempTree tree({{'d', "a"}, {'d', "b"}, {'d', "b/c"}});
  for (int i = 0; i < 4200; ++i) {
    char name[16];
    snprintf(name, sizeof name, "a/d%04d", i);
    tree.Add({'d', name});
  }
  UseDrives("C=" + tree.root());
  const std::vector<Components> walk = {{}, {"A"}, {"B"}};
  for (const Components& dir : walk) {
    std::vector<storage::Entry> entries;
    ASSERT_EQ(storage::List(kC, dir, entries), 0);
    std::string path;
    for (const std::string& name : dir) path += (path.empty() ? "" : "\\") + name;
    for (const storage::Entry& entry : entries) {
      if ((entry.attribute & 16) != 0) storage::WalkQueued(kC, path, entry.name);
    }
  }
  std::string presented;
  bool directory = false;
  // A name no place the walk knows holds: the root is read, and kept.
  ASSERT_EQ(storage::Lookup(kC, {}, "NONE", presented, directory), kPathNotFound);
  const uint64_t before = host_storage::DirectoriesOpened();
  ASSERT_EQ(storage::Lookup(kC, {"A"}, "d4199", presented, directory), 0);
  EXPECT_EQ(presented, "D4199");
  EXPECT_TRUE(directory);
  EXPECT_EQ(host_storage::DirectoriesOpened() - before, 0u);
}

TEST(HostStorage, DrivesComeFromTheirSetting) {
  TempTree tree({{'d', "c"}, {'d', "d"}, {'f', "file"}});
  struct Case {
    std::string spec;
    bool accepted;
    std::string c, d;  // roots afterwards
  };
  const std::string c = tree.Path("c"), d = tree.Path("d");
  const char* home = getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  setenv("HOME", (d + "/.").c_str(), 1);  // made real, as every root is
  UseDrives("C=" + c);
  const Case cases[] = {
      {"C=" + c + ";D=" + d, true, c, d},
      {"d=" + d + ";;c=" + c + ";", true, c, d},
      {"", true, d, "/"},  // unset: C is home, D the root
      {"C=" + c + ";C=" + d, false, d, "/"},
      {"C", false, d, "/"},
      {"1=" + c, false, d, "/"},
      {"C:" + c, false, d, "/"},
      {"C=" + tree.Path("missing"), false, d, "/"},
      {"C=" + tree.Path("file"), false, d, "/"},
      {"D=" + tree.Path("c/../d/."), true, "", d},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.spec);
    std::string error;
    EXPECT_EQ(host_storage::ConfigureDrives(item.spec.c_str(), error), item.accepted);
    EXPECT_EQ(error.empty(), item.accepted);
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // A refused setting leaves the drives of the last accepted one.
    EXPECT_EQ(host_storage::DriveRoot(kC), item.c);
    EXPECT_EQ(host_storage::DriveRoot(kD), item.d);
  }
  // No home to speak of: C alone is the root.
  for (const char* noHome : {"", "/", "/no/such/home"}) {
    SCOPED_TRACE(noHome);
    setenv("HOME", noHome, 1);
    std::string error;
    EXPECT_TRUE(host_storage::ConfigureDrives(nullptr, error));
    EXPECT_EQ(host_storage::DriveRoot(kC), "/");
    EXPECT_FALSE(storage::HasDrive(kD));
  }
  if (home != nullptr) {
    setenv("HOME", savedHome.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

TEST(HostStorage, TheLongestRootHoldsAPath) {
  TempTree tree({{'d', "top"}, {'d', "top/sub"}, {'d', "top/subway"}});
  UseDrives("C=" + tree.Path("top") + ";E=" + tree.Path("top/sub"));
  struct Case {
    std::string path;
    int drive;
    std::vector<std::string> rest;
  };
  const Case cases[] = {
      {tree.Path("top"), kC, {}},    {tree.Path("top/subway"), kC, {"subway"}},
      {tree.Path("top/sub"), 5, {}}, {tree.Path("top/sub/x/y"), 5, {"x", "y"}},
      {tree.root(), 0, {}},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.path);
    std::vector<std::string> rest;
    EXPECT_EQ(host_storage::DriveHolding(item.path, rest), item.drive);
    EXPECT_EQ(rest, item.rest);
  }
}

TEST(HostStorage, AChainOfHostNamesIsPresentedAsTheListingShowsIt) {
  TempTree tree({{'d', "Doc"}, {'d', "doc"}, {'d', "doc/Sub dir"}, {'f', "doc/file"}});
  UseDrives("C=" + tree.root());
  Components presented;
  ASSERT_TRUE(host_storage::PresentChain(kC, {"doc", "Sub dir"}, presented));
  EXPECT_EQ(presented, (Components{"DOC~1", "SUB DIR"}));
  std::string host;
  ASSERT_TRUE(host_storage::HostPath(kC, presented, host));
  EXPECT_EQ(host, tree.Path("doc/Sub dir"));
  EXPECT_FALSE(host_storage::PresentChain(kC, {"doc", "file"}, presented));
  EXPECT_FALSE(host_storage::PresentChain(kC, {"missing"}, presented));
}

}  // namespace
