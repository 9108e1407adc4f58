// Builds a case's drives as the kinds of disk users mount in DOSBox, and
// gives the batch line that mounts each one.
//
// - floppy: a 1.44 MB FAT12 image (IMGMOUNT -t floppy), stored order as made;
// - hdd: a 32 MB hard-disk image with a partition table and one FAT16
//   partition (IMGMOUNT -t hdd -fs fat), stored order as made;
// - host: a host directory (MOUNT), which DOSBox sorts and lists with "."
//   and ".." even in a root;
// - iso: an ISO 9660 image made by genisoimage (IMGMOUNT -t iso), a CD-ROM
//   drive: names sorted, nothing can be written there.
//
// Images go under the suite's Y: drive, host trees beside it; mtools and
// genisoimage write their messages to one log.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dosbox_case.h"

namespace dosbox_suite {

bool IsDiskKind(const std::string& kind);

class DiskBuilder {
 public:
  // `kind`: the kind of every drive that a case does not set otherwise.
  DiskBuilder(const std::string& work, const std::string& kind) : work_(work), kind_(kind) {}

  // Builds every drive of case number `index`; false with `error` set.
  bool Build(const Case& c, size_t index, std::string& error);

  // The batch line that mounts a built drive.
  std::string MountLine(const Case& c, size_t index, char drive) const;

  // "" when every CD-ROM image of the case is byte for byte as it was built,
  // else one line a drive that changed.
  std::string ReadOnlyFailures(const Case& c, size_t index) const;

  std::string KindOf(const Case& c, char drive) const;
  std::string Log() const { return work_ + "/tools.log"; }

 private:
  std::string Image(size_t index, char drive, const std::string& kind) const;
  std::string HostTree(size_t index, char drive, const std::string& kind) const;
  bool Tool(const std::vector<std::string>& argv) const;
  bool BuildFat(const Case& c, size_t index, char drive, const std::string& kind);
  bool BuildTree(const Case& c, char drive, const std::string& root) const;
  bool BuildIso(const Case& c, size_t index, char drive);

  std::string work_;
  std::string kind_;
  std::map<std::string, size_t> builtIsos_;  // image path -> a hash of its bytes when built
};

}  // namespace dosbox_suite
