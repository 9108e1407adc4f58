// Paths that DOS itself refuses with "path not found" (kPathNotFound) but that
// some systems under a DOS program accept: DOSBox changes to a directory
// whose name holds "*" or "?" on a FAT image, takes "C:\.." for the root
// and "C:\BET\.." for C:\ though there is no BET. Q.COM refuses them itself,
// so that it never depends on how lenient the DOS underneath is. It also
// refuses a name that DOS reads as another: one with a blank, which DOS
// cuts to a name before the blank (and DOSBox reads without it), and one
// that ends in a dot.
#pragma once

#include <stdint.h>

namespace dos {

// True when the path of a change of directory holds a wildcard or a name
// that DOS reads as another, or climbs with ".." above its drive's root or
// out of a name that is no directory. `length` bytes at most are read; the
// path ends there or at its NUL. A name that ".." follows is looked for
// with a find of its own; `findArea` is then made the transfer area again.
bool RefusedChange(const uint8_t* path, uint16_t length, void* findArea);

// True when the directory part of the find's path and mask (all before its
// last component, the mask) climbs above its drive's root or out of a name
// that is no directory. `length` and `findArea` as above.
bool RefusedFind(const uint8_t* spec, uint16_t length, void* findArea);

}  // namespace dos
