// The host's options: -h, --help, --version, --init SHELL, -- and "-".
#include "host_options.h"

namespace host_options {

Request Read(const std::vector<std::string>& arguments) {
  Request request;
  bool decided = false;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The length test comes first, so an empty argument is an operand and its first character is
    // never read; a lone "-" is an operand too.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      request.operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // Later options are passed over without a check, while operands are still gathered and a later
    // `--` still counts.
    if (decided) continue;
    decided = true;
    if (argument == "-h" || argument == "--help") {
      request.action = Action::kHelp;
    } else if (argument == "--version") {
      request.action = Action::kVersion;
    } else if (argument == "--init" || argument.rfind("--init=", 0) == 0) {
      // "--init" has 6 characters, so a longer text here holds the "=": "--init=zsh" gives "zsh"
      // from position 7.
      const bool joined = argument.size() > 6;
      if (!joined && i + 1 >= arguments.size()) {
        request.action = Action::kUsage;
        request.error = "--init needs a shell: bash, zsh or fish";
        continue;
      }
      request.action = Action::kInit;
      // The step of `i` uses up the shell's name, which would otherwise become an operand.
      request.shell = joined ? argument.substr(7) : arguments[++i];
    } else {
      request.action = Action::kUsage;
      request.error = "unknown option " + argument + " (q --help lists the options)";
    }
  }
  // Only the finished loop knows that "-" stands alone; with `--version -` the action stays
  // kVersion.
  if (request.action == Action::kRun && request.operands.size() == 1 &&
      request.operands[0] == "-") {
    request.action = Action::kBack;
  }
  return request;
}

}  // namespace host_options
