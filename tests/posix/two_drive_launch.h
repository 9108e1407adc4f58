// The launch every program test makes: q over a temporary tree whose c/ and
// d/ are drives C and D, started in one of its folders, handing over to the
// tree's own hand-off file (made empty first, as the shell function makes it,
// so a run that writes none shows).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "q_process.h"
#include "temp_tree.h"

namespace two_drive {

inline std::string HandOffFile(const temp_tree::TempTree& tree) { return tree.Path("hand-off"); }

inline q_process::Launch Launch(const temp_tree::TempTree& tree, std::vector<std::string> arguments,
                                const std::string& from) {
  const int file = open(HandOffFile(tree).c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (file >= 0) close(file);
  q_process::Launch launch;
  launch.arguments = std::move(arguments);
  launch.directory = tree.Path(from);
  launch.environment = {{"Q_DRIVES", "C=" + tree.Path("c") + ";D=" + tree.Path("d")},
                        {"Q_CWD_FILE", HandOffFile(tree)}};
  return launch;
}

// The host path the last run handed over.
inline std::string EndedIn(const temp_tree::TempTree& tree) {
  auto handOff = q_process::ReadHandOff(HandOffFile(tree));
  return handOff ? handOff->hostPath : "(no hand-off)";
}

}  // namespace two_drive
