// The host's texts: command tail, drive directories, hand-off, lines for a person.
#include "host_texts.h"

#include <stdint.h>

#include "core/seam/dos_codes.h"
#include "core/seam/switch_words.h"
#include "host_names.h"

namespace host_texts {
namespace {

// The length of the well-formed UTF-8 sequence that `bytes` begins with
// (no overlong form, no surrogate, nothing past U+10FFFF), with its
// character; 0 when it begins with none.
size_t Utf8Sequence(std::string_view bytes, uint32_t& character) {
  const unsigned char lead = static_cast<unsigned char>(bytes[0]);
  size_t length = 0;
  uint32_t lowest = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    lowest = 0x80;
    character = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    lowest = 0x800;
    character = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    lowest = 0x10000;
    character = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xc0) != 0x80) return 0;
    character = (character << 6) | (next & 0x3f);
  }
  if (character < lowest || character > 0x10ffff || (character >= 0xd800 && character <= 0xdfff)) {
    return 0;
  }
  return length;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool IsSwitchWord(std::string_view argument) {
  std::string upper;
  for (char c : argument) upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
  if (upper == kAllMatchesSwitch || upper == kAllMatchesWord) return true;
  for (std::string_view word : kHelpWords) {
    if (upper == word) return true;
  }
  return false;
}

std::string CommandTail(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const std::string& argument : arguments) {
    if (argument.empty()) continue;
    if (!tail.empty()) tail.push_back(kArgumentSeparator);
    const bool keepSlashes = IsSwitchWord(argument);
    for (char c : host_names::Fold(argument)) tail.push_back(c == '/' && !keepSlashes ? '\\' : c);
  }
  size_t blanks = 0;
  while (blanks < tail.size() && tail[blanks] == ' ') ++blanks;
  tail.erase(0, blanks);
  if (tail.size() > kTailLimit) tail.resize(kTailLimit);
  return tail;
}

std::string DriveDirsText(const std::vector<DriveDir>& dirs) {
  std::string text;
  for (const DriveDir& dir : dirs) {
    if (!text.empty()) text.push_back(';');
    text.push_back(dos::DriveLetter(static_cast<int16_t>(dir.drive)));
    text += ":\\";
    for (char c : dir.path) {
      if (c == ';') {
        text += "%3B";
      } else if (c == '%') {
        text += "%25";
      } else {
        text.push_back(c);
      }
    }
  }
  return text;
}

std::vector<DriveDir> ParseDriveDirs(std::string_view text) {
  std::vector<DriveDir> dirs;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view entry = text.substr(start, end - start);
    start = end + 1;
    char letter = entry.empty() ? 0 : entry[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (entry.size() < 3 || letter < 'A' || letter > 'Z' || entry[1] != ':' || entry[2] != '\\') {
      continue;
    }
    DriveDir dir{letter - 'A' + 1, std::string()};
    for (size_t i = 3; i < entry.size(); ++i) {
      if (entry[i] == '%' && i + 2 < entry.size()) {
        const int high = HexValue(entry[i + 1]);
        const int low = HexValue(entry[i + 2]);
        if (high >= 0 && low >= 0) {
          dir.path.push_back(static_cast<char>(high * 16 + low));
          i += 2;
          continue;
        }
      }
      dir.path.push_back(entry[i]);
    }
    dirs.push_back(std::move(dir));
  }
  return dirs;
}

std::string HandOffRecord(std::string_view hostPath, std::string_view driveDirs,
                          std::string_view typedAhead) {
  std::string record(hostPath);
  record.push_back('\0');
  record.append(driveDirs);
  record.push_back('\0');
  for (char c : typedAhead) {
    if (c != '\0') record.push_back(c);
  }
  record.push_back('\0');
  return record;
}

std::string_view LinuxLine(std::string_view dosLine, bool& keep) {
  keep = dosLine != "Directory Search Aborted";
  if (dosLine == "Press `C' to continue search, any other key to end") {
    return "c: next   Enter or y: go there   Esc or q: stay";
  }
  return dosLine;
}

namespace {

// The C1 controls written in UTF-8 (U+0080 to U+009F), and the controls of
// bidirectional text (U+202A to U+202E, U+2066 to U+2069), which reorder
// what follows them on the screen so that one name reads as another.
bool IsControl(uint32_t character) {
  return character <= 0x9f || (character >= 0x202a && character <= 0x202e) ||
         (character >= 0x2066 && character <= 0x2069);
}

}  // namespace

std::string ForPerson(std::string_view text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string shown;
  auto escape = [&shown](std::string_view bytes) {
    for (unsigned char c : bytes) {
      shown += "\\x";
      shown.push_back(kDigits[c >> 4]);
      shown.push_back(kDigits[c & 15]);
    }
  };
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c < 32 || c == 127) {
        escape(text.substr(i, 1));
      } else {
        shown.push_back(static_cast<char>(c));
      }
      ++i;
      continue;
    }
    uint32_t character = 0;
    const size_t length = Utf8Sequence(text.substr(i), character);
    // Not UTF-8 (an overlong form, a surrogate, a cut sequence, a byte of
    // another code page): a terminal that reads single bytes takes 0x80 to
    // 0x9f as the C1 controls (0x9b is CSI), and one that reads UTF-8 shows
    // whatever it makes of the rest; each byte is shown by its value.
    if (length == 0) {
      escape(text.substr(i, 1));
      ++i;
      continue;
    }
    if (IsControl(character)) {
      escape(text.substr(i, length));
    } else {
      shown.append(text.substr(i, length));
    }
    i += length;
  }
  return shown;
}

namespace {

size_t Columns(std::string_view text) {
  size_t columns = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t i = 0; i < text.size();) {
    const size_t length = host_names::CharacterLength(bytes + i, text.size() - i);
    columns += static_cast<size_t>(host_names::CharacterColumns(bytes + i, text.size() - i));
    i += length;
  }
  return columns;
}

// The longest beginning of `text` that takes at most `room` columns, whole
// characters only.
std::string_view Head(std::string_view text, size_t room) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  size_t used = 0;
  size_t i = 0;
  while (i < text.size()) {
    const size_t length = host_names::CharacterLength(bytes + i, text.size() - i);
    const size_t columns = static_cast<size_t>(host_names::CharacterColumns(bytes + i, length));
    if (used + columns > room) break;
    used += columns;
    i += length;
  }
  return text.substr(0, i);
}

// The longest end of `text` that takes at most `room` columns, whole
// characters only.
std::string_view Tail(std::string_view text, size_t room) {
  std::vector<size_t> starts;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t i = 0; i < text.size(); i += host_names::CharacterLength(bytes + i, text.size() - i)) {
    starts.push_back(i);
  }
  size_t used = 0;
  size_t from = text.size();
  for (size_t k = starts.size(); k-- > 0;) {
    const size_t columns =
        static_cast<size_t>(host_names::CharacterColumns(bytes + starts[k], text.size() - starts[k]));
    if (used + columns > room) break;
    used += columns;
    from = starts[k];
  }
  return text.substr(from);
}

}  // namespace

std::string WalkLine(char letter, std::string_view hostPath, uint64_t walked, size_t columns) {
  const size_t room = columns > 0 ? columns - 1 : 0;
  const std::string drive = std::string(1, letter) + ":";
  const std::string count = "  " + std::to_string(walked) + " directories  Esc stops";
  const std::string path = ForPerson(hostPath);
  const size_t fixed = Columns(drive) + 1 + Columns(count);
  constexpr std::string_view kCut = "...";
  std::string shown;
  if (fixed + Columns(path) <= room) {
    shown = path;
  } else if (fixed + kCut.size() + 2 <= room) {
    // The end says how deep the walk is; the beginning, in which tree.
    const size_t left = room - fixed - kCut.size();
    const size_t headRoom = left / 3;
    const std::string_view head = Head(path, headRoom);
    shown = std::string(head) + std::string(kCut) +
            std::string(Tail(path, left - Columns(head)));
  }
  const std::string line = shown.empty() ? drive + count : drive + " " + shown + count;
  return std::string(Head(line, room));
}

}  // namespace host_texts
