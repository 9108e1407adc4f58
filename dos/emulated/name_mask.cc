// The 8.3 mask rule. A long name is held against the mask by its halves, so
// "DOC?????.???" fits DOCUMENTS as it fits DOCS: the mask decides only by the
// first 8 and 3 characters, and the caller filters by the whole name.
#include "name_mask.h"

#include <array>

namespace machine {
namespace {

constexpr size_t kNameWidth = 8;
constexpr size_t kExtensionWidth = 3;

struct Halves {
  std::array<char, kNameWidth> name;
  std::array<char, kExtensionWidth> extension;
};

template <size_t Width>
void Fill(std::array<char, Width>& half, std::string_view text, bool starFillsRest) {
  half.fill(' ');
  for (size_t i = 0; i < Width && i < text.size(); ++i) {
    if (starFillsRest && text[i] == '*') {
      for (size_t k = i; k < Width; ++k) half[k] = '?';
      return;
    }
    half[i] = text[i];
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
bool AllAny(const std::array<char, Width>& half) {
  for (char c : half) {
    if (c != '?') return false;
  }
  return true;
}

}  // namespace

bool FitsMask(std::string_view mask, std::string_view name) { return Mask(mask).Fits(name); }

Mask::Mask(std::string_view mask) {
  // A walk's own mask, once a directory: known without splitting it.
  if (mask == "????????.???") {
    for (char& c : name_) c = '?';
    for (char& c : extension_) c = '?';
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
