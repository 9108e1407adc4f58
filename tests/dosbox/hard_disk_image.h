// An empty hard-disk image with a partition table, as DOSBox's IMGMOUNT -t
// hdd reads one: 16 heads, 63 sectors a track, one active FAT16 partition
// (type 6) from the second track to the end, as DOS's FDISK lays it out. The
// partition is then formatted with mkfs.fat --offset kPartitionStart and
// reached by mtools as IMAGE@@kPartitionOffset. Header-only, so that the
// benchmark's disk maker shares it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace hard_disk_image {

constexpr unsigned kHeads = 16;
constexpr unsigned kSectorsPerTrack = 63;
constexpr unsigned kSectorBytes = 512;
constexpr unsigned kPartitionStart = kSectorsPerTrack;
constexpr unsigned long kPartitionOffset = kPartitionStart * kSectorBytes;

inline unsigned DiskSectors(unsigned cylinders) { return kHeads * kSectorsPerTrack * cylinders; }

// The partition's size in KiB, as mkfs.fat takes it.
inline unsigned PartitionKib(unsigned cylinders) {
  return (DiskSectors(cylinders) - kPartitionStart) / 2;
}

// Writes `cylinders` cylinders of zeros (516,096 bytes each) with the master
// boot record in front; false when the file cannot be written.
inline bool WriteEmptyDisk(const std::string& path, unsigned cylinders) {
  unsigned char mbr[kSectorBytes] = {};
  const unsigned last = DiskSectors(cylinders) - 1;
  auto chs = [](unsigned char* at, unsigned lba) {
    const unsigned cylinder = lba / (kHeads * kSectorsPerTrack);
    at[0] = static_cast<unsigned char>((lba / kSectorsPerTrack) % kHeads);
    at[1] = static_cast<unsigned char>(((cylinder >> 2) & 0xC0) | (lba % kSectorsPerTrack + 1));
    at[2] = static_cast<unsigned char>(cylinder & 0xFF);
  };
  auto little = [](unsigned char* at, unsigned value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
  };
  unsigned char* entry = mbr + 446;
  entry[0] = 0x80;
  chs(entry + 1, kPartitionStart);
  entry[4] = 0x06;
  chs(entry + 5, last);
  little(entry + 8, kPartitionStart);
  little(entry + 12, last + 1 - kPartitionStart);
  mbr[510] = 0x55;
  mbr[511] = 0xAA;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  bool ok = std::fwrite(mbr, 1, sizeof mbr, out) == sizeof mbr;
  ok = ok && std::fseek(out, static_cast<long>(last) * kSectorBytes + kSectorBytes - 1, SEEK_SET) == 0;
  ok = ok && std::fputc(0, out) != EOF;
  return std::fclose(out) == 0 && ok;
}

// The mkfs.fat command that formats the partition of such a disk as FAT16.
inline std::vector<std::string> FormatCommand(const std::string& path, unsigned cylinders) {
  return {"mkfs.fat", "-F", "16", "--offset", std::to_string(kPartitionStart), "-h",
          std::to_string(kPartitionStart), "-g",
          std::to_string(kHeads) + "/" + std::to_string(kSectorsPerTrack), path,
          std::to_string(PartitionKib(cylinders))};
}

}  // namespace hard_disk_image
