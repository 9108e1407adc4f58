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
bool Fits(const std::array<char, Width>& mask, const std::array<char, Width>& name) {
  for (size_t i = 0; i < Width; ++i) {
    if (mask[i] != '?' && mask[i] != name[i]) return false;
  }
  return true;
}

}  // namespace

bool FitsMask(std::string_view mask, std::string_view name) {
  const Halves m = Split(mask, true);
  const Halves n = Split(name, false);
  return Fits(m.name, n.name) && Fits(m.extension, n.extension);
}

}  // namespace machine
