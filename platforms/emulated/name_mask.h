// The 8.3 mask rule of find first, for 8.3 names and for the host's long ones.
#pragma once

#include <stdint.h>

#include <string_view>

namespace machine {

// Whether `name` fits `mask`. Each is split into a name half and an extension
// half at its last dot ("." and ".." have no extension); the first 8 and the
// first 3 characters of the halves, filled out with blanks, are compared
// place by place, and "?" in the mask fits any character, a blank included.
// A "*" in the mask fits the rest of its half. A character is what the
// platform's CharacterLength says: a byte on DOS, a UTF-8 sequence on the
// host.
bool FitsMask(std::string_view mask, std::string_view name);

// A mask split once, for a find that holds it against every entry.
class Mask {
 public:
  explicit Mask(std::string_view mask);
  bool Fits(std::string_view name) const;
  // True when every name fits: all "?" (or "*") in both halves.
  bool TakesEveryName() const { return takesEveryName_; }

 private:
  // Each character's bytes, packed (see name_mask.cc).
  uint32_t name_[8];
  uint32_t extension_[3];
  bool takesEveryName_;
};

}  // namespace machine
