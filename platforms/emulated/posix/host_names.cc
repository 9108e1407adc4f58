// Folding names with utf8proc, and the length of a UTF-8 character.
#include "host_names.h"

#include <string.h>

#include <utf8proc.h>

#include <vector>

namespace host_names {
namespace {

bool IsAscii(std::string_view name) {
  for (unsigned char c : name) {
    if (c >= 0x80) return false;
  }
  return true;
}

void AppendUpperAscii(std::string_view name, std::string& out) {
  for (char c : name) out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
}

}  // namespace

void AppendFolded(std::string_view name, std::string& out) {
  if (IsAscii(name)) {
    AppendUpperAscii(name, out);
    return;
  }
  // Case folding first makes every spelling of a letter one (sharp s and
  // "ss" too); upper-casing the folded letters keeps ASCII names as a DOS
  // shows them. One buffer per thread: the read-ahead threads fold too.
  thread_local std::vector<utf8proc_int32_t> points;
  constexpr utf8proc_option_t kDecompose =
      static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD);
  constexpr utf8proc_option_t kCompose =
      static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE);
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(name.data());
  const auto size = static_cast<utf8proc_ssize_t>(name.size());
  utf8proc_ssize_t count = utf8proc_decompose(
      bytes, size, points.data(), static_cast<utf8proc_ssize_t>(points.size()), kDecompose);
  if (count > static_cast<utf8proc_ssize_t>(points.size())) {
    points.resize(static_cast<size_t>(count) + 1);
    count = utf8proc_decompose(bytes, size, points.data(),
                               static_cast<utf8proc_ssize_t>(points.size()), kDecompose);
  }
  if (count < 0) {  // not valid UTF-8: byte for byte
    AppendUpperAscii(name, out);
    return;
  }
  // Room for the bytes reencode writes over the points, and its NUL.
  if (points.size() < static_cast<size_t>(count) + 1) points.resize(static_cast<size_t>(count) + 1);
  // Folding keeps the dot of a dotted capital I (İ, the capital of the
  // Turkish i) as i and a combining dot above, which upper-casing would
  // give back as İ: the dot is what a lower-case i carries anyway, so it is
  // dropped, and istanbul finds İstanbul (the dotless ı already upper-cases
  // to I). Accents stay letters of their own: arzte does not find Ärzte.
  utf8proc_ssize_t kept = 0;
  for (utf8proc_ssize_t i = 0; i < count; ++i) {
    if (points[i] == 0x0307 && kept > 0 && points[kept - 1] == 'i') continue;
    points[kept++] = points[i];
  }
  count = kept;
  for (utf8proc_ssize_t i = 0; i < count; ++i) points[i] = utf8proc_toupper(points[i]);
  const utf8proc_ssize_t written = utf8proc_reencode(points.data(), count, kCompose);
  if (written < 0) {
    AppendUpperAscii(name, out);
    return;
  }
  out.append(reinterpret_cast<const char*>(points.data()), static_cast<size_t>(written));
}

std::string Fold(std::string_view name) {
  std::string folded;
  folded.reserve(name.size());
  AppendFolded(name, folded);
  return folded;
}

size_t CharacterLength(const uint8_t* bytes, size_t length) {
  if (length == 0 || bytes[0] < 0x80) return 1;
  utf8proc_int32_t point;
  const utf8proc_ssize_t used =
      utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(length), &point);
  return used > 0 ? static_cast<size_t>(used) : 1;
}

int CharacterColumns(const uint8_t* bytes, size_t length) {
  if (length == 0 || bytes[0] < 0x80) return 1;
  utf8proc_int32_t point;
  if (utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(length), &point) <= 0) return 1;
  const int columns = utf8proc_charwidth(point);
  return columns < 0 ? 1 : columns;
}

void UpperAscii(const char* from, size_t length, char* to) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  size_t at = 0;
  for (; at + 8 <= length; at += 8) {
    uint64_t word;
    memcpy(&word, from + at, sizeof word);
    // Top bit of each byte: ASCII, at least 'a', above 'z'; no sum carries
    // into the next byte.
    const uint64_t low7 = word & ~kHighs;
    const uint64_t ascii = ~word & kHighs;
    const uint64_t lower =
        (low7 + kOnes * (0x80 - 'a')) & ~(low7 + kOnes * (0x80 - 'z' - 1)) & ascii;
    const uint64_t upper = word - (lower >> 2);  // 0x80 >> 2 is the case bit
    memcpy(to + at, &upper, sizeof upper);
  }
  for (; at < length; ++at) {
    const char c = from[at];
    to[at] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
}

}  // namespace host_names
