// The 8.3 mask rule. A long name is held against the mask by its halves, so
// "DOC?????.???" fits DOCUMENTS as it fits DOCS: the mask decides only by the
// first 8 and 3 characters, and the caller filters by the whole name.
#include "name_mask.h"

#include <array>

#include "core/seam/low_level.h"

namespace machine {
namespace {

constexpr size_t kNameWidth = 8;
constexpr size_t kExtensionWidth = 3;

// A character as one value: its bytes, the first in the low byte, so that a
// one-byte character is its own code.
using Character = uint32_t;

struct Halves {
  std::array<Character, kNameWidth> name;
  std::array<Character, kExtensionWidth> extension;
};

template <size_t Width>
void Fill(std::array<Character, Width>& half, std::string_view text, bool starFillsRest) {
  half.fill(' ');
  size_t at = 0;
  for (size_t i = 0; i < Width && at < text.size(); ++i) {
    if (starFillsRest && text[at] == '*') {
      for (size_t k = i; k < Width; ++k) half[k] = '?';
      return;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data() + at);
    const uint16_t rest =
        text.size() - at > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(text.size() - at);
    size_t length = bytes[0] < 0x80 ? 1 : CharacterLength(bytes, rest);
    if (length > sizeof(Character)) length = 1;
    Character character = 0;
    for (size_t k = 0; k < length; ++k) character |= Character{bytes[k]} << (8 * k);
    half[i] = character;
    at += length;
  }
}

Halves Split(std::string_view text, bool isMask) {
  std::string_view name = text;
  std::string_view extension;
  const size_t dot = text.rfind('.');
  if (text != "." && text != ".." && dot != std::string_view::npos) {
    name = text.substr(0, dot);
    extension = text.substr(dot + 1);
  }
  Halves halves;
  Fill(halves.name, name, isMask);
  Fill(halves.extension, extension, isMask);
  return halves;
}

template <size_t Width>
bool AllAny(const std::array<Character, Width>& half) {
  for (Character c : half) {
    if (c != '?') return false;
  }
  return true;
}

}  // namespace

bool FitsMask(std::string_view mask, std::string_view name) { return Mask(mask).Fits(name); }

Mask::Mask(std::string_view mask) {
  // A walk's own mask, once a directory: known without splitting it.
  if (mask == "????????.???") {
    for (uint32_t& c : name_) c = '?';
    for (uint32_t& c : extension_) c = '?';
    takesEveryName_ = true;
    return;
  }
  const Halves m = Split(mask, true);
  for (size_t i = 0; i < kNameWidth; ++i) name_[i] = m.name[i];
  for (size_t i = 0; i < kExtensionWidth; ++i) extension_[i] = m.extension[i];
  takesEveryName_ = AllAny(m.name) && AllAny(m.extension);
}

// A walk's "????????.???" takes every entry: the test is skipped for it.
bool Mask::Fits(std::string_view name) const {
  if (takesEveryName_) return true;
  const Halves n = Split(name, false);
  for (size_t i = 0; i < kNameWidth; ++i) {
    if (name_[i] != '?' && name_[i] != n.name[i]) return false;
  }
  for (size_t i = 0; i < kExtensionWidth; ++i) {
    if (extension_[i] != '?' && extension_[i] != n.extension[i]) return false;
  }
  return true;
}

}  // namespace machine
