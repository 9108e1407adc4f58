// An end-to-end case set up for the host program q.
#include "host_case.h"

#include <map>
#include <sstream>

#include "host_texts.h"

namespace host_case {
namespace {

// Only the ASCII letters change, so the bytes of a UTF-8 name pass through as they are, whatever
// the locale.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

// The path must start with an upper-case drive letter and a colon: the letter becomes the first
// directory, and the loop starts at 2 to skip the colon.
std::string HostRelative(const std::string& dosPath) {
  std::string relative(1, static_cast<char>(dosPath[0] - 'A' + 'a'));
  for (size_t i = 2; i < dosPath.size(); ++i) {
    // A backslash at the very end is dropped, so a drive's root gets no trailing slash.
    if (dosPath[i] == '\\') {
      if (i + 1 < dosPath.size()) relative.push_back('/');
    } else {
      relative.push_back(static_cast<char>(dosPath[i]));
    }
  }
  return Lower(relative);
}

std::vector<std::string> Words(const std::string& tail) {
  std::vector<std::string> words;
  std::istringstream in(tail);
  std::string word;
  // Two blanks in a row give an empty piece, which is skipped; a tab does not split.
  while (std::getline(in, word, ' ')) {
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

std::string HostOutput(const std::vector<std::string>& lines, const temp_tree::TempTree& tree) {
  std::string out;
  for (const std::string& line : lines) {
    // The shortest offer, "C:\> ", has five characters. Testing the size first keeps the indexes
    // and the subtraction below within the line.
    const bool offer = line.size() > 4 && line[1] == ':' && line[2] == '\\' &&
                       line.compare(line.size() - 2, 2, "> ") == 0;
    out += offer ? tree.Path(HostRelative(line.substr(0, line.size() - 2))) + "> " : line;
    out += "\n";
  }
  return out;
}

q_process::Launch LaunchIn(const cases::Case& c, temp_tree::TempTree& tree,
                           std::vector<std::string> arguments, const std::string& handOff) {
  std::string drives;
  for (char letter : c.drives) {
    // Made even for a drive without entries in the case's tree, since Q_DRIVES names it
    // regardless.
    tree.Add({'d', HostRelative(std::string(1, letter) + ":\\")});
    if (!drives.empty()) drives += ";";
    drives +=
        std::string(1, letter) + "=" + tree.Path(HostRelative(std::string(1, letter) + ":\\"));
  }
  for (const cases::TreeEntry& entry : c.tree) {
    tree.Add({entry.directory ? 'd' : 'f', HostRelative(entry.path)});
  }
  const std::map<char, std::string> start = c.StartDirs();
  std::vector<host_texts::DriveDir> others;
  for (const auto& [letter, dir] : start) {
    // The start drive is left out, as the working directory stands for it. Drives count from A as
    // 1, and substr(3) cuts off the "D:\", so "D:\X" becomes {4, "X"}.
    if (letter != c.StartDrive()) others.push_back({letter - 'A' + 1, dir.substr(3)});
  }
  // The tree takes relative paths, so the root and the slash after it are cut off; `handOff` must
  // therefore begin with the root.
  tree.Add({'f', handOff.substr(tree.root().size() + 1)});

  q_process::Launch launch;
  launch.arguments = std::move(arguments);
  launch.directory = tree.Path(HostRelative(start.at(c.StartDrive())));
  // The cases hold every build to one order, the one DOS searches in.
  launch.environment = {{"Q_DRIVES", drives},
                        {"Q_DRIVE_DIRS", host_texts::DriveDirsText(others)},
                        {"Q_CWD_FILE", handOff},
                        {"Q_ORDER", "dos"}};
  launch.echoOff = true;
  return launch;
}

}  // namespace host_case
