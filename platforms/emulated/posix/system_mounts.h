// Which host directories are mount points the walk passes over: those of
// kernel pseudo-filesystems, and those of network and FUSE filesystems,
// where a listing may wait minutes on a server or a program. The host
// storage marks them system, so no search enters them; a typed path still
// does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace system_mounts {

// The mount points, as absolute paths, whose top mount in the text of
// /proc/self/mountinfo is a pseudo-filesystem. A later mount at the same
// point hides an earlier one, so an automount point with its filesystem
// mounted is not listed.
std::vector<std::string> PseudoMountPoints(std::string_view mountinfo);

// The mount points the walk passes over: those whose top mount is a
// pseudo-filesystem, and those whose top mount is a remote one unless a
// drive's root (one of `roots`, absolute real paths) lies on it, at the
// point or below it: a drive that is a share is walked.
std::vector<std::string> PassedOverPoints(std::string_view mountinfo,
                                          const std::vector<std::string>& roots);

// The text of the running process's mountinfo; empty where there is none.
std::string MountTableOfThisProcess();

}  // namespace system_mounts
