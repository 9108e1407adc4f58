// Paths that DOS itself refuses with "path not found" (kPathNotFound) but that
// some systems under a DOS program accept: DOSBox changes to a directory
// whose name holds "*" or "?" on a FAT image, and takes "C:\.." for the
// root. Q.COM refuses them itself, so that it never depends on how lenient
// the DOS underneath is. It also refuses a name that DOS reads as another:
// one with a blank that is longer than 8.3, which DOS cuts to a name before
// the blank, and one that ends in a dot.
#pragma once

#include <stdint.h>

namespace dos {

// True when the path of a change of directory holds a wildcard or a name
// that DOS reads as another, or climbs above its drive's root with "..". `length` bytes at most are read; the
// path ends there or at its NUL.
bool RefusedChange(const uint8_t* path, uint16_t length);

// True when the directory part of the find's path and mask (all before its
// last component, the mask) climbs above its drive's root. `length` as above.
bool RefusedFind(const uint8_t* spec, uint16_t length);

}  // namespace dos
