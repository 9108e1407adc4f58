// Reads the mount table of the process (Linux's /proc/self/mountinfo).
#include "system_mounts.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>

namespace system_mounts {
namespace {

// The kernel's own filesystems, and the automounter's placeholder: listing
// any of them shows no user's files, and walking /proc or /sys would cost a
// search minutes and never find a user's directory.
constexpr std::string_view kPseudoTypes[] = {
    "proc",       "sysfs",      "devtmpfs", "devpts",      "cgroup", "cgroup2",
    "securityfs", "debugfs",    "tracefs",  "pstore",      "bpf",    "mqueue",
    "hugetlbfs",  "configfs",   "fusectl",  "binfmt_misc", "autofs", "efivarfs",
    "selinuxfs",  "rpc_pipefs", "nfsd",     "nsfs",        "devfs",  "usbfs",
};

// Filesystems reached over a network, and FUSE's own type: a listing on
// one waits on a server, or on a program that may be stuck.
constexpr std::string_view kRemoteTypes[] = {
    "nfs",  "nfs4",      "cifs",   "smb3", "smbfs", "ncpfs",   "afs", "coda", "9p",
    "ceph", "glusterfs", "lustre", "fuse", "sshfs", "davfs", "curlftpfs",
};

// Mount points are written with octal escapes for blank, tab, newline and
// backslash ("\040").
std::string Unescape(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// True for the type of a filesystem that the kernel makes up (proc, sysfs,
// cgroup ...), as opposed to one that stores files.
bool IsPseudoType(std::string_view type) {
  for (std::string_view pseudo : kPseudoTypes) {
    if (type == pseudo) return true;
  }
  return false;
}

// Each mount point with the type of its top mount.
std::map<std::string, std::string> TopTypes(std::string_view mountinfo) {
  // Lines: id parent major:minor root mount-point options [optional...] - type source super.
  std::map<std::string, std::string> top;
  size_t start = 0;
  while (start < mountinfo.size()) {
    size_t end = mountinfo.find('\n', start);
    if (end == std::string_view::npos) end = mountinfo.size();
    std::vector<std::string_view> fields = Fields(mountinfo.substr(start, end - start));
    start = end + 1;
    size_t dash = 0;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (fields.size() < 5 || dash < 6 || dash + 1 >= fields.size()) continue;
    top[Unescape(fields[4])] = std::string(fields[dash + 1]);
  }
  return top;
}

bool LiesOn(const std::string& path, const std::string& point) {
  if (point == "/") return true;
  return path.compare(0, point.size(), point) == 0 &&
         (path.size() == point.size() || path[point.size()] == '/');
}

// True for a filesystem whose listing may wait on something far away or on
// a program: nfs, cifs, sshfs and their kin, and FUSE (not fuseblk, a disk
// of the machine's own).
bool IsRemoteType(std::string_view type) {
  for (std::string_view remote : kRemoteTypes) {
    if (type == remote) return true;
  }
  return type.substr(0, 5) == "fuse.";
}

}  // namespace

std::vector<std::string> PseudoMountPoints(std::string_view mountinfo) {
  std::vector<std::string> points;
  for (const auto& [point, type] : TopTypes(mountinfo)) {
    if (IsPseudoType(type)) points.push_back(point);
  }
  return points;
}

std::vector<std::string> PassedOverPoints(std::string_view mountinfo,
                                          const std::vector<std::string>& roots) {
  std::vector<std::string> points;
  for (const auto& [point, type] : TopTypes(mountinfo)) {
    bool passedOver = IsPseudoType(type);
    if (!passedOver && IsRemoteType(type)) {
      passedOver = true;
      for (const std::string& root : roots) {
        if (LiesOn(root, point)) passedOver = false;
      }
    }
    if (passedOver) points.push_back(point);
  }
  return points;
}

std::string MountTableOfThisProcess() {
  int fd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return text;
}

}  // namespace system_mounts
