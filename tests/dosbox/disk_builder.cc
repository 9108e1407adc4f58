// The four kinds of disk of the DOSBox suite, made with mtools, mkfs.fat and
// genisoimage, never with anything that needs root.
#include "disk_builder.h"

#include <sys/stat.h>

#include <cstdio>
#include <functional>

#include "hard_disk_image.h"
#include "suite_tools.h"

namespace dosbox_suite {
namespace {

// The suite's hard disks: 65 cylinders, 32 MB.
constexpr unsigned kCylinders = 65;

}  // namespace

// Spelling is exact and lower case. A new kind needs a branch in Build and in MountLine too: both
// treat a kind they do not test for as a host directory.
bool IsDiskKind(const std::string& kind) {
  return kind == "floppy" || kind == "hdd" || kind == "host" || kind == "iso";
}

// With a run of "floppy" and diskKinds holding E as "iso", C gives "floppy" and E gives "iso".
std::string DiskBuilder::KindOf(const Case& c, char drive) const {
  const auto set = c.diskKinds.find(drive);
  return set == c.diskKinds.end() ? kind_ : set->second;
}

// The suite mounts the work folder's Y as drive Y:, so MountLine spells this same file as
// Y:\I\...; the two must change together.
std::string DiskBuilder::Image(size_t index, char drive, const std::string& kind) const {
  return work_ + "/Y/I/" + Number(index) + drive + (kind == "iso" ? ".ISO" : ".IMG");
}

std::string DiskBuilder::HostTree(size_t index, char drive, const std::string& kind) const {
  return work_ + "/H/" + Number(index) + "/" + drive + (kind == "iso" ? ".CD" : "");
}

bool DiskBuilder::Tool(const std::vector<std::string>& argv) const { return Run(argv, Log()) == 0; }

bool DiskBuilder::Build(const Case& c, size_t index, std::string& error) {
  for (char drive : c.drives) {
    // Upper-case letters only; the kind of disk makes no difference to this check.
    if (drive < 'A' || drive > 'X') {
      error = std::string("drive ") + drive + ": is taken by the suite (Y:) or DOSBox (Z:)";
      return false;
    }
    const std::string kind = KindOf(c, drive);
    bool built = false;
    if (kind == "floppy" || kind == "hdd") {
      built = BuildFat(c, index, drive, kind);
    } else if (kind == "iso") {
      built = BuildIso(c, index, drive);
    } else {
      // The case's folder comes first, since the drive's own folder lies inside it.
      MakeDirectory(work_ + "/H/" + Number(index));
      const std::string root = HostTree(index, drive, kind);
      MakeDirectory(root);
      built = BuildTree(c, drive, root);
    }
    if (!built) {
      error =
          std::string("could not build drive ") + drive + ": as " + kind + " (see " + Log() + ")";
      return false;
    }
  }
  return true;
}

bool DiskBuilder::BuildFat(const Case& c, size_t index, char drive, const std::string& kind) {
  const std::string file = Image(index, drive, kind);
  std::remove(file.c_str());
  // mtools reaches the partition by its byte offset.
  std::string image = file;
  if (kind == "floppy") {
    // -C creates the image file itself, and -f 1440 lays it out as a 1440 KB floppy.
    if (!Tool({"mformat", "-C", "-i", image, "-f", "1440", "::"})) return false;
  } else {
    // The blank disk has to exist before the format command can work on it; a failed write skips
    // the format.
    if (!hard_disk_image::WriteEmptyDisk(file, kCylinders) ||
        !Tool(hard_disk_image::FormatCommand(file, kCylinders))) {
      return false;
    }
    // From here on `image` is mtools' "file@@offset" form, which the mmd, mcopy and mattrib calls
    // below need, while `file` stays the plain path.
    image += "@@" + std::to_string(hard_disk_image::kPartitionOffset);
  }
  // Consecutive directories go to one mmd call; the order of creation is the
  // order in which the image stores them.
  std::vector<std::string> batch;
  // An empty batch counts as success, because mmd without a directory to make would fail.
  auto flush = [&]() {
    if (batch.empty()) return true;
    std::vector<std::string> argv = {"mmd", "-i", image};
    argv.insert(argv.end(), batch.begin(), batch.end());
    batch.clear();
    return Tool(argv);
  };
  const std::string empty = work_ + "/empty";
  WriteFile(empty, "");
  // Parents must stand before their children in the entries, as mmd creates no missing parent:
  // "GAMES", then "GAMES\DOOM".
  for (const TreeEntry& entry : c.entries) {
    if (entry.drive != drive) continue;
    const std::string target = "::" + SlashPath(entry.path);
    if (entry.directory) {
      // For directories A and B, file F, then directory C, the calls are mmd A B, mcopy F, mmd C;
      // flushing before the file keeps that order.
      batch.push_back(target);
    } else if (!flush() || !Tool({"mcopy", "-i", image, empty, target})) {
      return false;
    }
  }
  // Directories listed after the last file are still waiting here.
  if (!flush()) return false;
  // Attributes go on in a second pass, once the whole tree stands. Only "+" switches are given, so
  // a false flag leaves the bit as mtools set it.
  for (const TreeEntry& entry : c.entries) {
    if (entry.drive != drive ||
        !(entry.hidden || entry.system || entry.readOnly || entry.archive)) {
      continue;
    }
    std::vector<std::string> argv = {"mattrib", "-i", image};
    if (entry.hidden) argv.push_back("+h");
    if (entry.system) argv.push_back("+s");
    if (entry.readOnly) argv.push_back("+r");
    if (entry.archive) argv.push_back("+a");
    argv.push_back("::" + SlashPath(entry.path));
    if (!Tool(argv)) return false;
  }
  return true;
}

// Needs `root` to exist and parents to come before children, since mkdir makes one level. A
// directory listed twice fails the build. Attributes are not applied, which is why the
// hidden-directory case rules out host and iso.
bool DiskBuilder::BuildTree(const Case& c, char drive, const std::string& root) const {
  for (const TreeEntry& entry : c.entries) {
    if (entry.drive != drive) continue;
    const std::string path = root + "/" + SlashPath(entry.path);
    if (entry.directory) {
      if (mkdir(path.c_str(), 0755) != 0) return false;
    } else {
      WriteFile(path, "");
    }
  }
  return true;
}

// The tree is made on the host and written into the image whole; names are
// DOS names already, so ISO 9660's own (upper case, 8.3) keep them as they are.
bool DiskBuilder::BuildIso(const Case& c, size_t index, char drive) {
  MakeDirectory(work_ + "/H/" + Number(index));
  const std::string root = HostTree(index, drive, "iso");
  MakeDirectory(root);
  if (!BuildTree(c, drive, root)) return false;
  const std::string image = Image(index, drive, "iso");
  std::remove(image.c_str());
  if (!Tool({"genisoimage", "-quiet", "-V", std::string("Q_") + drive, "-o", image, root})) {
    return false;
  }
  bool exists;
  // Hashed before DOSBox has seen the image, so ReadOnlyFailures can later tell whether the run
  // altered it.
  builtIsos_[image] = std::hash<std::string>{}(ReadFile(image, exists));
  return exists;
}

// Image kinds are named by their path on Y:, so Y: must be mounted first; a host tree is given by
// its host path, as MOUNT expects. The hdd line carries no partition offset, unlike the mtools
// calls.
std::string DiskBuilder::MountLine(const Case& c, size_t index, char drive) const {
  const std::string kind = KindOf(c, drive);
  const std::string image = "Y:\\I\\" + Number(index) + drive + (kind == "iso" ? ".ISO" : ".IMG");
  if (kind == "floppy") return std::string("IMGMOUNT ") + drive + " " + image + " -t floppy > NUL";
  if (kind == "hdd")
    return std::string("IMGMOUNT ") + drive + " " + image + " -t hdd -fs fat > NUL";
  if (kind == "iso") return std::string("IMGMOUNT ") + drive + " " + image + " -t iso > NUL";
  return std::string("MOUNT ") + drive + " " + HostTree(index, drive, kind) + " > NUL";
}

std::string DiskBuilder::ReadOnlyFailures(const Case& c, size_t index) const {
  std::string failures;
  for (char drive : c.drives) {
    if (KindOf(c, drive) != "iso") continue;
    const std::string image = Image(index, drive, "iso");
    const auto built = builtIsos_.find(image);
    bool exists;
    // An image with no recorded hash is reported as changed as well; testing for that first keeps
    // `built` from being read when nothing was found.
    if (built == builtIsos_.end() ||
        std::hash<std::string>{}(ReadFile(image, exists)) != built->second) {
      failures += std::string("  the CD-ROM image of drive ") + drive + ": changed\n";
    }
  }
  return failures;
}

}  // namespace dosbox_suite
