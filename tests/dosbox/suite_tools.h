// Small file and process helpers that the DOSBox suite's parts share.
#pragma once

#include <string>
#include <vector>

namespace dosbox_suite {

// "007": the three-digit number that names a case's files.
std::string Number(size_t index);

std::string ReadFile(const std::string& path, bool& exists);
void WriteFile(const std::string& path, const std::string& bytes);
void MakeDirectory(const std::string& path);

// "DOS\BIN" as "DOS/BIN".
std::string SlashPath(std::string path);

// Runs a program, its output appended to `log`; the exit status, or -1.
int Run(const std::vector<std::string>& argv, const std::string& log);

}  // namespace dosbox_suite
