// The host's texts: command tail, drive directories, hand-off, lines for a person.
#include "host_texts.h"

namespace host_texts {
namespace {

// The -1 for a character that is no hex digit lets ParseDriveDirs keep a "%" that starts no
// escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The whole argument must match, in either case: "/all" is a switch, "/usr" is not, so CommandTail
// turns the latter into "\USR".
bool IsSwitchWord(std::string_view argument) {
  std::string upper;
  for (char c : argument) upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
  return upper == "/A" || upper == "/ALL" || upper == "/H" || upper == "/HELP" || upper == "/?";
}

std::string CommandTail(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const std::string& argument : arguments) {
    if (argument.empty()) continue;
    if (!tail.empty()) tail.push_back(kArgumentSeparator);
    const bool keepSlashes = IsSwitchWord(argument);
    for (char c : argument) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c == '/' && !keepSlashes) c = '\\';
      tail.push_back(c);
    }
  }
  // Blanks go before the cut below, so they take no room from the limit.
  size_t blanks = 0;
  while (blanks < tail.size() && tail[blanks] == ' ') ++blanks;
  tail.erase(0, blanks);
  if (tail.size() > kTailLimit) tail.resize(kTailLimit);
  return tail;
}

// The path follows "X:\" and so carries no leading backslash. ";" separates entries and "%" starts
// an escape, so both are escaped: drive 3 with path "A;B" gives "C:\A%3BB".
std::string DriveDirsText(const std::vector<DriveDir>& dirs) {
  std::string text;
  for (const DriveDir& dir : dirs) {
    if (!text.empty()) text.push_back(';');
    text.push_back(static_cast<char>('A' + dir.drive - 1));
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

// Reverses DriveDirsText. A malformed entry is skipped and the rest still count; "C:\" alone gives
// drive 3 with an empty path.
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
      // Both digits must lie within the entry. "%3B" gives 3 * 16 + 11 = 59, which is ";"; "%G1"
      // or a final "%3" stays as written.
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

// Three fields, each ended by a NUL. The first two are copied unchanged, so they must hold no NUL
// themselves.
std::string HandOffRecord(std::string_view hostPath, std::string_view driveDirs,
                          std::string_view typedAhead) {
  std::string record(hostPath);
  record.push_back('\0');
  record.append(driveDirs);
  record.push_back('\0');
  for (char c : typedAhead) {
    // A NUL kept here would end the last field early.
    if (c != '\0') record.push_back(c);
  }
  record.push_back('\0');
  return record;
}

std::string ForPerson(std::string_view text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string shown;
  // Unsigned, so that bytes from 128 up, as in UTF-8 names, do not compare below 32 and pass
  // unchanged. Byte 27 becomes "\x1b".
  for (unsigned char c : text) {
    if (c < 32 || c == 127) {
      shown += "\\x";
      shown.push_back(kDigits[c >> 4]);
      shown.push_back(kDigits[c & 15]);
    } else {
      shown.push_back(static_cast<char>(c));
    }
  }
  return shown;
}

}  // namespace host_texts
