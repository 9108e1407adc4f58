// The random cases of the cross-check, and their text as a case file.
#include "random_case.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "split_mix.h"

namespace random_case {
namespace {

// The characters a DOS name may hold besides letters and digits.
constexpr char kPunctuation[] = "!#$%&'()-@^_`{}~";
// Paths below a root stay within DOS's 63 characters, where the host has no
// such limit; most machines stay shallower.
constexpr size_t kLongestPath = 63;
constexpr size_t kUsualLongestPath = 40;

std::string RootOf(char drive) { return std::string{drive, ':', '\\'}; }

std::string Join(const std::string& parent, const std::string& name) {
  return parent.size() == 3 ? parent + name : parent + "\\" + name;
}

std::string ParentOf(const std::string& path) {
  const size_t cut = path.rfind('\\');
  return cut == 2 ? path.substr(0, 3) : path.substr(0, cut);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

class Maker {
 public:
  explicit Maker(uint64_t seed) : random_{seed} {}

  cases::Case Make();

 private:
  bool Chance(int percent) { return random_.Below(100) < percent; }
  int Between(int least, int most) { return least + random_.Below(most - least + 1); }
  template <class T>
  const T& Pick(const std::vector<T>& from) {
    return from[random_.Below(static_cast<int>(from.size()))];
  }
  char Character();
  std::string Characters(int least, int most);
  std::string Name();
  std::string OneName();
  void MakeTree();
  void MakeStart();
  std::string Fitting(const std::string& name);
  std::string Component();
  std::string Tail();
  std::string Answers();
  std::string MixedCase(std::string text);

  SplitMix random_;
  cases::Case c_;
  std::vector<std::string> stems_;
  std::vector<std::string> extensions_;
  std::vector<std::string> dirs_;  // every directory, as made
  std::map<std::string, std::set<std::string>> taken_;  // a directory's names
};

char Maker::Character() {
  const int kind = random_.Below(100);
  if (kind < 70) return static_cast<char>('A' + random_.Below(26));
  if (kind < 85) return static_cast<char>('0' + random_.Below(10));
  return kPunctuation[random_.Below(sizeof kPunctuation - 1)];
}

std::string Maker::Characters(int least, int most) {
  std::string text;
  for (int i = Between(least, most); i > 0; --i) text += Character();
  return text;
}

// DOS's device names, which no directory can take, with any extension.
bool IsDeviceName(const std::string& name) {
  const std::string base = name.substr(0, name.find('.'));
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CLOCK$") {
    return true;
  }
  return base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

// Names of one machine share beginnings (a stem alone, a stem and more) and
// extensions, so that exact names, beginnings and "contains" meet several.
std::string Maker::Name() {
  std::string name = OneName();
  while (IsDeviceName(name)) name = OneName();
  return name;
}

std::string Maker::OneName() {
  std::string name;
  const int shape = random_.Below(100);
  if (shape < 30) {
    name = Pick(stems_);
  } else if (shape < 65) {
    name = Pick(stems_);
    if (name.size() < 8) name += Characters(1, static_cast<int>(8 - name.size()));
  } else {
    name = Characters(1, 8);
  }
  if (Chance(25)) name += "." + (Chance(50) ? Pick(extensions_) : Characters(1, 3));
  return name;
}

void Maker::MakeTree() {
  for (int i = Between(3, 5); i > 0; --i) stems_.push_back(Characters(1, 5));
  for (int i = 0; i < 2; ++i) extensions_.push_back(Characters(1, 3));
  const size_t longest = Chance(20) ? kLongestPath : kUsualLongestPath;
  const int directories = Between(2, 22);
  for (int i = 0; i < directories; ++i) {
    std::string parent = dirs_.empty() || Chance(35)
                             ? RootOf(c_.drives[random_.Below(static_cast<int>(c_.drives.size()))])
                             : Pick(dirs_);
    const std::string name = Name();
    if (parent.size() - 3 + 1 + name.size() > longest) parent = RootOf(parent[0]);
    if (!taken_[parent].insert(name).second) continue;
    cases::TreeEntry entry{Join(parent, name), true};
    if (Chance(15)) entry.attribute = static_cast<uint8_t>(Pick(std::vector<int>{1, 32, 33}));
    c_.tree.push_back(entry);
    dirs_.push_back(entry.path);
  }
  // Plain files, some named as a directory would be: never a match.
  for (int i = Between(0, 4); i > 0; --i) {
    const std::string parent = Chance(40) ? RootOf(c_.drives[0]) : Pick(dirs_);
    const std::string name = Name();
    if (!taken_[parent].insert(name).second) continue;
    cases::TreeEntry entry{Join(parent, name), false};
    if (Chance(20)) entry.attribute = 1;
    c_.tree.push_back(entry);
  }
}

// A directory of its own on some drives, the current drive's line last.
void Maker::MakeStart() {
  const char current = c_.drives[random_.Below(static_cast<int>(c_.drives.size()))];
  std::string currentDir = RootOf(current);
  for (char drive : c_.drives) {
    std::vector<std::string> onDrive;
    for (const std::string& dir : dirs_) {
      if (dir[0] == drive) onDrive.push_back(dir);
    }
    const bool somewhere = !onDrive.empty() && Chance(65);
    if (drive == current) {
      if (somewhere) currentDir = Pick(onDrive);
    } else if (somewhere) {
      c_.cwds.push_back(Pick(onDrive));
    }
  }
  c_.cwds.push_back(currentDir);
}

// A component made from `name`: itself, a beginning, "*" and a part of it,
// "?" in place of some characters, a "*" inside (read as "?"), or a name
// found nowhere.
std::string Maker::Fitting(const std::string& name) {
  const int length = static_cast<int>(name.size());
  const int kind = random_.Below(100);
  if (kind < 20) return name;
  if (kind < 50) return name.substr(0, Between(1, length));
  if (kind < 65) {
    const int from = length > 1 ? Between(1, length - 1) : 0;
    return "*" + name.substr(from, Between(1, length - from));
  }
  if (kind < 80) {
    std::string pattern = name.substr(0, Between(1, length));
    for (int i = Between(1, 2); i > 0; --i) {
      pattern[random_.Below(static_cast<int>(pattern.size()))] = '?';
    }
    if (Chance(30)) pattern += "?";
    return pattern;
  }
  if (kind < 90) {
    std::string pattern = name.substr(0, Between(1, length)) + "*";
    if (Chance(40)) pattern += Characters(1, 2);
    return pattern;
  }
  return Characters(1, 8);
}

std::string Maker::Component() {
  return Fitting(dirs_.empty() || Chance(10) ? Characters(1, 8) : NameOf(Pick(dirs_)));
}

std::string Maker::MixedCase(std::string text) {
  for (char& ch : text) {
    if (ch >= 'A' && ch <= 'Z' && Chance(50)) ch = static_cast<char>(ch - 'A' + 'a');
  }
  return text;
}

std::string Maker::Tail() {
  const int form = random_.Below(100);
  std::string tail;
  if (form < 45) {
    tail = Component();
  } else if (form < 55 && !dirs_.empty()) {
    // A path from the root, whole or with its last name cut short.
    const std::string dir = Pick(dirs_);
    tail = "\\" + dir.substr(3);
    if (Chance(40)) tail = tail.substr(0, tail.size() - random_.Below(static_cast<int>(NameOf(dir).size())));
  } else if (form < 70 && !dirs_.empty()) {
    // Components, most often a parent's name and then its child's.
    const std::string dir = Pick(dirs_);
    std::vector<std::string> names;
    for (std::string at = dir; at.size() > 3; at = ParentOf(at)) names.insert(names.begin(), NameOf(at));
    const size_t first = static_cast<size_t>(random_.Below(static_cast<int>(names.size())));
    for (size_t i = first; i < names.size(); ++i) {
      if (!tail.empty()) tail += Chance(50) ? "\\" : " ";
      tail += Chance(70) ? Fitting(names[i]) : Component();
    }
    if (names.size() - first < 2) tail += (Chance(50) ? "\\" : " ") + Component();
  } else if (form < 80) {
    tail = Pick(std::vector<std::string>{"..", ".", "..\\", ".\\", "..\\..\\", ". ", ".. "});
    if (tail.size() > 2 || Chance(50)) tail += Component();
  } else if (form < 90) {
    // A drive prefix: a drive of the machine or a letter that is none.
    char letter = c_.drives[random_.Below(static_cast<int>(c_.drives.size()))];
    if (Chance(20)) letter = static_cast<char>('F' + random_.Below(18));
    tail = std::string(1, letter) + ":";
    std::vector<std::string> onDrive;
    for (const std::string& dir : dirs_) {
      if (dir[0] == letter) onDrive.push_back(dir);
    }
    const int after = random_.Below(100);
    if (after < 40) {
      tail += Component();
    } else if (after < 55 && !onDrive.empty()) {
      tail += Pick(onDrive).substr(2);
    } else if (after < 70) {
      tail += Pick(std::vector<std::string>{"..", ".", ".\\", "..\\"}) + (Chance(50) ? Component() : "");
    }
  } else if (form < 94) {
    tail = Pick(std::vector<std::string>{"", "*", "**", "\\", "/?", "?", "/H", "/HELP"});
  } else {
    tail = Characters(1, 8);
  }
  // A "\" at the end, or doubled, splits as one. (Not after a help word:
  // on the host a "/" in any other argument is a "\".)
  if (tail.find('/') == std::string::npos) {
    if (Chance(8)) tail += "\\";
    const size_t separator = tail.find('\\');
    if (separator != std::string::npos && Chance(10)) tail.insert(separator, "\\");
  }
  if (Chance(20)) tail = MixedCase(tail);
  return tail;
}

// Answers to offers: some C (or c) to go on, then a key that enters.
std::string Maker::Answers() {
  std::string answers;
  for (int i = Between(0, 4); i > 0; --i) answers += Chance(70) ? 'C' : 'c';
  return answers + Pick(std::vector<char>{'X', 'y', '1', ' ', '\x1b'});
}

cases::Case Maker::Make() {
  c_.drives = Pick(std::vector<std::string>{"C", "C", "CD", "CD", "CD", "CDE", "CE"});
  MakeTree();
  MakeStart();
  const std::string start = c_.cwds.back();
  for (int attempt = 0; attempt < 20; ++attempt) {
    c_.tail = Tail();
    // A word that begins with "-" is one of the host's options; ".." at a
    // root leaves the host's drives, as cd does: neither reads as on DOS.
    bool hostReadsItOtherwise = c_.tail == ".." && start.size() == 3;
    for (size_t at = 0; at < c_.tail.size(); ++at) {
      if (c_.tail[at] == '-' && (at == 0 || c_.tail[at - 1] == ' ')) hostReadsItOtherwise = true;
    }
    if (!hostReadsItOtherwise) break;
    c_.tail = "";
  }
  if (Chance(25)) {
    c_.tail += Pick(std::vector<std::string>{" /A", " /a", " /ALL"});
    if (Chance(70)) {
      c_.stdinBytes = Answers();
    } else {
      c_.keyboard = Answers();
    }
  } else if (Chance(10)) {
    // Esc waiting stops the walk; another key before it hides it. (An Esc
    // that another key follows would be an escape sequence on a terminal.)
    c_.keyboard = Pick(std::vector<std::string>{"\x1b", "X\x1b", "X"});
  }
  return c_;
}

void AppendText(std::string& line, const std::string& bytes) {
  line += "|";
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    const auto next = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    if (byte == '\\') {
      // Kept as it is where it cannot begin an escape.
      const bool plain = next > 32 && next < 127 && next != 'x' && next != '\\';
      line += plain ? "\\" : "\\\\";
    } else if (byte < 32 || byte > 126) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      line += hex;
    } else {
      line += static_cast<char>(byte);
    }
  }
  line += "|";
}

}  // namespace

cases::Case Generate(uint64_t seed) {
  cases::Case c = Maker(seed).Make();
  char name[32];
  std::snprintf(name, sizeof name, "random_%llu", static_cast<unsigned long long>(seed));
  c.name = name;
  return c;
}

cases::Case Sorted(const cases::Case& c) {
  std::map<std::string, std::vector<const cases::TreeEntry*>> children;
  for (const cases::TreeEntry& entry : c.tree) children[ParentOf(entry.path)].push_back(&entry);
  cases::Case sorted = c;
  sorted.tree.clear();
  auto emit = [&](auto& self, const std::string& parent) -> void {
    std::vector<const cases::TreeEntry*>& mine = children[parent];
    std::sort(mine.begin(), mine.end(), [](const cases::TreeEntry* a, const cases::TreeEntry* b) {
      return NameOf(a->path) < NameOf(b->path);
    });
    for (const cases::TreeEntry* entry : mine) {
      sorted.tree.push_back(*entry);
      if (entry->directory) self(self, entry->path);
    }
  };
  for (char drive : c.drives) emit(emit, RootOf(drive));
  return sorted;
}

std::string CaseText(const cases::Case& c, const std::vector<std::string>& comments) {
  std::string text;
  for (const std::string& comment : comments) text += "# " + comment + "\n";
  text += "drives";
  for (char drive : c.drives) text += std::string(" ") + drive;
  text += "\n";
  for (const cases::TreeEntry& entry : c.tree) {
    text += (entry.directory ? "dir " : "file ") + entry.path + "\n";
    if (entry.attribute != 0) {
      text += "attrib " + entry.path + " " + ((entry.attribute & 1) != 0 ? "R" : "") +
              ((entry.attribute & 32) != 0 ? "A" : "") + "\n";
    }
  }
  for (const std::string& cwd : c.cwds) text += "cwd " + cwd + "\n";
  std::string line = "tail ";
  AppendText(line, c.tail);
  text += line + "\n";
  if (c.stdinBytes) {
    line = "stdin ";
    AppendText(line, *c.stdinBytes);
    text += line + "\n";
  }
  if (!c.keyboard.empty()) {
    line = "keyboard ";
    AppendText(line, c.keyboard);
    text += line + "\n";
  }
  for (const std::string& out : c.out) {
    line = "out ";
    AppendText(line, out);
    text += line + "\n";
  }
  text += "end " + c.end + "\n";
  for (const std::string& after : c.dirAfter) text += "dir-after " + after + "\n";
  if (c.errorLevel != 0) text += "errorlevel " + std::to_string(c.errorLevel) + "\n";
  if (c.hostStatus != 0) text += "host-status " + std::to_string(c.hostStatus) + "\n";
  if (!c.hostEnd.empty()) text += "host-end " + c.hostEnd + "\n";
  return text;
}

}  // namespace random_case
