// Which host directories are mount points of kernel pseudo-filesystems: the
// entries that the host storage marks system, so no search ever enters them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace system_mounts {

// True for the type of a filesystem that the kernel makes up (proc, sysfs,
// cgroup ...), as opposed to one that stores files.
bool IsPseudoType(std::string_view type);

// The mount points, as absolute paths, whose top mount in the text of
// /proc/self/mountinfo is a pseudo-filesystem. A later mount at the same
// point hides an earlier one, so an automount point with its filesystem
// mounted is not listed.
std::vector<std::string> PseudoMountPoints(std::string_view mountinfo);

// The same for the running process; empty where the host has no mountinfo.
std::vector<std::string> PseudoMountPointsOfThisProcess();

}  // namespace system_mounts
