// Reads the case-file format of tests/cases/FORMAT.md into a Case.
#include "dosbox_case.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace dosbox_suite {
namespace {

// The bytes between the first and the last "|" of `rest`, with \xHH and \\.
bool Quoted(const std::string& rest, std::string& out) {
  const size_t first = rest.find('|');
  const size_t last = rest.rfind('|');
  if (first == std::string::npos || last == first) return false;
  const std::string raw = rest.substr(first + 1, last - first - 1);
  out.clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x' &&
               std::isxdigit(static_cast<unsigned char>(raw[i + 2])) &&
               std::isxdigit(static_cast<unsigned char>(raw[i + 3]))) {
      out += static_cast<char>(std::stoi(raw.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += raw[i];
    }
  }
  return true;
}

// "C:\DOS\BIN" into 'C' and "DOS\BIN"; "C:\" gives an empty path.
bool DrivePath(const std::string& text, char& drive, std::string& path) {
  if (text.size() < 3 || !std::isupper(static_cast<unsigned char>(text[0])) || text[1] != ':' ||
      text[2] != '\\') {
    return false;
  }
  drive = text[0];
  path = text.substr(3);
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return true;
}

}  // namespace

bool ReadCase(const std::string& file, Case& out, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read " + file;
    return false;
  }
  out = Case{};
  const size_t slash = file.find_last_of('/');
  out.name = file.substr(slash == std::string::npos ? 0 : slash + 1);
  bool sawCwd = false;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string directive;
    words >> directive;
    std::string rest;
    std::getline(words, rest);
    const size_t start = rest.find_first_not_of(' ');
    rest = start == std::string::npos ? "" : rest.substr(start);
    const std::string where = out.name + ":" + std::to_string(number) + ": ";
    char drive;
    std::string path;
    if (directive == "drives") {
      std::istringstream letters(rest);
      std::string letter;
      while (letters >> letter) out.drives.push_back(letter[0]);
    } else if (directive == "dir" || directive == "file") {
      if (!DrivePath(rest, drive, path)) return error = where + "bad path", false;
      out.entries.push_back({directive == "dir", drive, path});
    } else if (directive == "cwd") {
      if (!DrivePath(rest, drive, path)) return error = where + "bad path", false;
      out.cwd[drive] = path;
      out.currentDrive = drive;
      sawCwd = true;
    } else if (directive == "tail") {
      if (!Quoted(rest, out.tail)) return error = where + "tail needs |...|", false;
    } else if (directive == "stdin") {
      if (!Quoted(rest, out.stdinBytes)) return error = where + "stdin needs |...|", false;
      out.hasStdin = true;
    } else if (directive == "keyboard") {
      if (!Quoted(rest, out.keyboard)) return error = where + "keyboard needs |...|", false;
    } else if (directive == "out") {
      std::string text;
      if (!Quoted(rest, text)) return error = where + "out needs |...|", false;
      out.expectedOut += text + "\r\n";
    } else if (directive == "end") {
      if (!DrivePath(rest, out.endDrive, out.endPath)) return error = where + "bad path", false;
    } else if (directive == "dir-after") {
      if (!DrivePath(rest, drive, path)) return error = where + "bad path", false;
      out.dirAfter[drive] = path;
    } else {
      return error = where + "unknown directive " + directive, false;
    }
  }
  if (!sawCwd) out.currentDrive = 'C';
  if (out.endDrive == 0) return error = out.name + ": no end line", false;
  return true;
}

}  // namespace dosbox_suite
