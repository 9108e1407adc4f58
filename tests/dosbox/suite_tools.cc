// File and process helpers of the DOSBox suite.
#include "suite_tools.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace dosbox_suite {

std::string Number(size_t index) {
  // Zero-padding sets only a minimum width: 7 gives "007" and 1000 gives "1000". The buffer holds
  // seven digits and the terminator.
  char text[8];
  std::snprintf(text, sizeof text, "%03zu", index);
  return text;
}

std::string ReadFile(const std::string& path, bool& exists) {
  std::ifstream in(path, std::ios::binary);
  // Taken from the open alone, so an empty file still counts as existing although the returned
  // text is empty, as it is for a missing one.
  exists = static_cast<bool>(in);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

void MakeDirectory(const std::string& path) { mkdir(path.c_str(), 0755); }

std::string SlashPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

int Run(const std::vector<std::string>& argv, const std::string& log) {
  pid_t child = fork();
  if (child == 0) {
    FILE* sink = std::fopen(log.c_str(), "a");
    if (sink != nullptr) {
      dup2(fileno(sink), 1);
      dup2(fileno(sink), 2);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // _exit skips the exit handlers and stdio flushing that the child inherited through fork; 127
    // is the shell's status for a command not found.
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) < 0) return -1;
  // A child ended by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace dosbox_suite
