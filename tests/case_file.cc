// The case-file parser.
#include "case_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace cases {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Returns -1 for a character that is no hexadecimal digit, the same value DecodeText uses for a
// digit that lies past the end of the text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "X:\" or "X:\NAME\NAME", X a capital letter, no empty component.
bool IsDosPath(std::string_view path) {
  // The length is tested first because the three indexes after it need it: "C:\" passes with
  // exactly three characters, "C:" stops here.
  if (path.size() < 3 || path[0] < 'A' || path[0] > 'Z' || path[1] != ':' || path[2] != '\\') {
    return false;
  }
  // A root is the one path that may end in a backslash, so it has to be accepted before the next
  // test refuses that ending.
  if (path.size() == 3) return true;
  if (path.back() == '\\') return false;
  return path.find("\\\\") == std::string_view::npos;
}

std::string DriveRoot(char letter) { return std::string{letter, ':', '\\'}; }

// Row names stay within these characters so that TestNameOf passes them through unchanged and so
// that none holds the "#" or "/" by which Load splits a run.
bool IsRowName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!plain && c != '_') return false;
  }
  return true;
}

// The end of a path or row line must name a drive of the case.
bool CheckPath(std::string_view path, const Case& parsed, std::string& why) {
  if (!IsDosPath(path)) {
    why = "not a DOS path: " + std::string(path);
    return false;
  }
  // The drives known so far are what counts, so the drives line has to come before the first line
  // that gives a path.
  if (parsed.drives.find(path[0]) == std::string::npos) {
    why = std::string("drive ") + path[0] + " is not among the drives";
    return false;
  }
  return true;
}

bool ParseFile(const std::string& file, Case& parsed, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read " + file;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!Parse(text.str(), parsed, error)) {
    error = file + ": " + error;
    return false;
  }
  // Set only after Parse, which begins by resetting the whole case and would wipe a name given
  // earlier.
  parsed.name = std::filesystem::path(file).stem().string();
  return true;
}

}  // namespace

bool DecodeText(std::string_view line, std::string& bytes, std::string& error) {
  // The outermost bars delimit the text, so a bar inside needs no escape: |a|b| gives a|b. What
  // stands outside them is ignored here, which lets a run line carry its name and end around its
  // tail. A single bar makes both searches meet and is refused.
  const size_t open = line.find('|');
  const size_t close = line.rfind('|');
  if (open == std::string_view::npos || close == open) {
    error = "a text must stand between | and |";
    return false;
  }
  const std::string_view text = line.substr(open + 1, close - open - 1);
  bytes.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      bytes += text[i];
    } else if (text[i + 1] == '\\') {
      bytes += '\\';
      ++i;
    } else if (text[i + 1] == 'x') {
      // For \x1B the digits are 1 and 11, giving the byte 27. A text that stops short, such as
      // \x1, leaves the missing digit at -1 and fails like a bad one. The step of 3 below, with
      // the loop's own, passes all four characters.
      const int high = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
      const int low = i + 3 < text.size() ? HexDigit(text[i + 3]) : -1;
      if (high < 0 || low < 0) {
        error = "\\x needs two hexadecimal digits";
        return false;
      }
      bytes += static_cast<char>(high * 16 + low);
      i += 3;
    } else {
      // An unknown escape is no error: the backslash is kept and the next round reads the
      // character after it as usual, so \d stays \d.
      bytes += '\\';
    }
  }
  return true;
}

std::string Case::ExpectedOutput() const {
  std::string bytes;
  for (const std::string& line : out) bytes += line + "\r\n";
  return bytes;
}

// The last cwd line decides the drive the run starts on; without one it is C.
char Case::StartDrive() const { return cwds.empty() ? 'C' : cwds.back()[0]; }

// Every drive starts at its root unless a cwd line names it; of several for one drive the last
// holds.
std::map<char, std::string> Case::StartDirs() const {
  std::map<char, std::string> dirs;
  for (char letter : drives) dirs[letter] = DriveRoot(letter);
  for (const std::string& cwd : cwds) dirs[cwd[0]] = cwd;
  return dirs;
}

// Built in layers, each overriding the one before: where the drives start, then the dir-after
// lines, then the end for its own drive. A drive that neither names is thus expected not to have
// moved. It needs a case with its end set, which for a table is what Load fills in from the row.
std::map<char, std::string> Case::ExpectedDirs() const {
  std::map<char, std::string> dirs = StartDirs();
  for (const std::string& after : dirAfter) dirs[after[0]] = after;
  dirs[end[0]] = end;
  return dirs;
}

bool Parse(std::string_view text, Case& parsed, std::string& error) {
  parsed = Case{};
  std::istringstream lines{std::string(text)};
  std::string raw;
  int number = 0;
  // Captures the line counter by reference, so each message carries the line being read at the
  // time; returning false lets a caller fail and leave in one statement.
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(lines, raw)) {
    ++number;
    const std::string_view line = Trim(raw);
    // Only a "#" that opens the line makes a comment; later in a line it belongs to the argument.
    if (line.empty() || line.front() == '#') continue;
    const size_t space = line.find(' ');
    const std::string_view directive = line.substr(0, space);
    const std::string_view argument =
        space == std::string_view::npos ? std::string_view() : Trim(line.substr(space + 1));
    const bool isText = directive == "tail" || directive == "stdin" || directive == "keyboard" ||
                        directive == "out" || directive == "keys-left";
    std::string bytes;
    if (isText && !DecodeText(argument, bytes, error)) return fail(error);
    // Paths that are the whole argument are checked here once. The directives dirs and run put
    // theirs together or cut them out first, and check them in their own branches.
    const bool isPath = directive == "dir" || directive == "file" || directive == "cwd" ||
                        directive == "end" || directive == "dir-after" || directive == "host-end";
    std::string_view attributes;
    std::string_view attributePath;
    if (directive == "attrib") {
      // attrib PATH LETTERS
      const size_t cut = argument.find(' ');
      attributePath = argument.substr(0, cut);
      attributes = cut == std::string_view::npos ? std::string_view() : Trim(argument.substr(cut));
    }
    std::string why;
    if (isPath && !CheckPath(argument, parsed, why)) return fail(why);
    if (directive == "drives") {
      if (!parsed.drives.empty()) return fail("drives given twice");
      std::istringstream letters{std::string(argument)};
      std::string letter;
      while (letters >> letter) {
        if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z') {
          return fail("not a drive letter: " + letter);
        }
        parsed.drives += letter;
      }
      if (parsed.drives.empty()) return fail("drives names none");
    } else if (directive == "dir" || directive == "file") {
      // The path has passed CheckPath, so a length of 3 can only be a root such as "C:\".
      if (std::string_view(argument).size() == 3) return fail("a root is not an entry");
      parsed.tree.push_back(TreeEntry{std::string(argument), directive == "dir"});
    } else if (directive == "dirs") {
      // dirs PREFIX FIRST LAST: PREFIX and each number, as wide as LAST
      std::istringstream words{std::string(argument)};
      std::string prefix;
      long first = -1;
      long last = -1;
      std::string rest;
      if (!(words >> prefix >> first >> last) || (words >> rest) || first < 0 || last < first ||
          last > 99999) {
        return fail("dirs takes a path and two numbers, the first not above the second");
      }
      // Numbers are padded to the width of the last: "dirs C:\D 8 10" has width 2 and adds C:\D08,
      // C:\D09 and C:\D10. As no number exceeds the last, the padding length cannot go below zero.
      const size_t width = std::to_string(last).size();
      // This counter hides the line counter of the same name only inside the loop; fail still
      // reports the line.
      for (long number = first; number <= last; ++number) {
        std::string digits = std::to_string(number);
        const std::string path = prefix + std::string(width - digits.size(), '0') + digits;
        if (!CheckPath(path, parsed, why)) return fail(why);
        parsed.tree.push_back(TreeEntry{path, true});
      }
    } else if (directive == "attrib") {
      TreeEntry* entry = nullptr;
      for (TreeEntry& earlier : parsed.tree) {
        if (earlier.path == attributePath) entry = &earlier;
      }
      if (entry == nullptr) return fail("attrib names no dir or file given before it");
      if (attributes.empty()) return fail("attrib gives no bits");
      for (char letter : attributes) {
        // The bits are added to what the entry already has, so RA gives 1 + 32 = 33, and a second
        // attrib line for the same path adds to the first.
        if (letter == 'R') {
          entry->attribute |= 1;
        } else if (letter == 'A') {
          entry->attribute |= 32;
        } else {
          return fail("attrib takes R (read-only) and A (archive) only");
        }
      }
    } else if (directive == "cwd") {
      parsed.cwds.emplace_back(argument);
    } else if (directive == "tail") {
      parsed.tail = bytes;
    } else if (directive == "stdin") {
      parsed.stdinBytes = bytes;
    } else if (directive == "keyboard") {
      // Appended, unlike tail, stdin and keys-left, where a later line replaces the earlier one:
      // the keys may be spread over several lines.
      parsed.keyboard += bytes;
    } else if (directive == "keys-left") {
      parsed.keysLeft = bytes;
    } else if (directive == "out") {
      parsed.out.push_back(bytes);
    } else if (directive == "end") {
      if (!parsed.end.empty()) return fail("end given twice");
      parsed.end = argument;
    } else if (directive == "dir-after") {
      parsed.dirAfter.emplace_back(argument);
    } else if (directive == "run") {
      // run NAME |TAIL| END
      Case::Row row;
      // Success also guarantees that both bars exist, which the cuts for the name and the end
      // below rely on.
      if (!DecodeText(argument, row.tail, error)) return fail(error);
      const size_t close = argument.rfind('|');
      const std::string_view name = Trim(argument.substr(0, argument.find('|')));
      if (!IsRowName(name)) return fail("a row needs a name of letters, digits and _");
      row.name = name;
      const std::string_view end = Trim(argument.substr(close + 1));
      if (!CheckPath(end, parsed, why)) return fail(why);
      row.end = end;
      // Load takes the first row with the wanted name, so a second one of that name could never be
      // run.
      for (const Case::Row& earlier : parsed.rows) {
        if (earlier.name == row.name) return fail("row " + row.name + " given twice");
      }
      parsed.rows.push_back(row);
    } else if (directive == "host-end") {
      parsed.hostEnd = argument;
    } else if (directive == "host-status" || directive == "errorlevel") {
      // Length and digits are tested before the conversion, so std::stoi gets at most three digits
      // and cannot throw; "256" is then refused by its value.
      if (argument.empty() || argument.size() > 3 ||
          argument.find_first_not_of("0123456789") != std::string_view::npos ||
          std::stoi(std::string(argument)) > 255) {
        return fail("not a status: " + std::string(argument));
      }
      (directive == "errorlevel" ? parsed.errorLevel : parsed.hostStatus) =
          std::stoi(std::string(argument));
    } else {
      return fail("unknown directive: " + std::string(directive));
    }
  }
  if (parsed.drives.empty()) {
    error = "no drives line";
    return false;
  }
  // Each row brings its own tail and end; everything else in the file is shared by all rows.
  if (!parsed.rows.empty() && (!parsed.end.empty() || !parsed.tail.empty())) {
    error = "a table of runs has no tail or end line of its own";
    return false;
  }
  if (parsed.rows.empty() && parsed.end.empty()) {
    error = "no end line";
    return false;
  }
  return true;
}

bool Load(const std::string& run, Case& parsed, std::string& error) {
  // A "#" marks a row only when no "/" follows it, so one in a directory's name leaves the run a
  // plain file.
  const size_t hash = run.rfind('#');
  const bool isRow = hash != std::string::npos && run.find('/', hash) == std::string::npos;
  const std::string file = isRow ? run.substr(0, hash) : run;
  if (!ParseFile(file, parsed, error)) return false;
  if (!isRow) {
    if (parsed.rows.empty()) return true;
    error = file + ": a table of runs is loaded row by row";
    return false;
  }
  const std::string wanted = run.substr(hash + 1);
  for (const Case::Row& row : parsed.rows) {
    if (row.name != wanted) continue;
    // The row's values are copied into the case before the rows are cleared, since `row` refers
    // into that vector. The result looks like a case with a single run; row "root" of up.case is
    // named up_root.
    parsed.name += "_" + row.name;
    parsed.tail = row.tail;
    parsed.end = row.end;
    parsed.rows.clear();
    return true;
  }
  error = file + ": no row " + wanted;
  return false;
}

std::vector<std::string> CaseFiles(const std::string& directory) {
  std::vector<std::string> files;
  std::error_code failure;
  // With the error code passed in, a directory that cannot be opened gives an empty list instead
  // of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(directory, failure)) {
    if (entry.path().extension() == ".case") files.push_back(entry.path().string());
  }
  // The file system lists entries in no fixed order; sorting keeps the order of the runs the same
  // everywhere.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> RunsOf(const std::string& file) {
  Case parsed;
  std::string error;
  // A file that does not parse is still returned as a run, so that loading it reports the error
  // instead of the case silently dropping out.
  if (!ParseFile(file, parsed, error) || parsed.rows.empty()) return {file};
  std::vector<std::string> runs;
  for (const Case::Row& row : parsed.rows) runs.push_back(file + "#" + row.name);
  return runs;
}

std::vector<std::string> CaseRuns(const std::string& directory) {
  std::vector<std::string> runs;
  for (const std::string& file : CaseFiles(directory)) {
    const std::vector<std::string> ofFile = RunsOf(file);
    runs.insert(runs.end(), ofFile.begin(), ofFile.end());
  }
  return runs;
}

// For example "cases/up-one.case#r1" becomes "up_one_r1". Without a "/" the search gives npos, and
// adding 1 wraps to 0, so the whole text is taken.
std::string TestNameOf(const std::string& run) {
  std::string name = run.substr(run.find_last_of('/') + 1);
  std::string row;
  const size_t hash = name.rfind('#');
  // The row is cut off first, because only then does ".case" stand at the end where the next test
  // looks for it.
  if (hash != std::string::npos) {
    row = name.substr(hash + 1);
    name.resize(hash);
  }
  if (name.size() > 5 && name.compare(name.size() - 5, 5, ".case") == 0)
    name.resize(name.size() - 5);
  if (!row.empty()) name += "_" + row;
  for (char& c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!plain) c = '_';
  }
  return name;
}

}  // namespace cases
