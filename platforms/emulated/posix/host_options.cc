// The host's options: -h, --help, --version, --init SHELL, --list and its
// options, -- and "-".
#include "host_options.h"

namespace host_options {
namespace {

// A whole number of at most nine digits, the most anyone would ask for.
bool ReadNumber(const std::string& text, int64_t& number) {
  if (text.empty() || text.size() > 9) return false;
  number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return true;
}

// Reads the option of --list at `arguments[i]`, if it is one (`i` moves
// past a value given apart); false when it is none. A value that does not
// do leaves its reason in `error`, unless a reason is there already.
bool ReadListOption(const std::vector<std::string>& arguments, size_t& i, Listing& listing,
                    std::string& error) {
  const std::string& argument = arguments[i];
  if (argument == "-0" || argument == "--null") {
    listing.nulls = true;
    return true;
  }
  if (argument == "--spelling") {
    listing.spelling = true;
    return true;
  }
  for (const std::string name : {"--max", "--time-limit"}) {
    std::string value;
    bool given = true;
    if (argument.rfind(name + "=", 0) == 0) {
      value = argument.substr(name.size() + 1);
    } else if (argument != name) {
      continue;
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      given = false;
    }
    const bool most = name == "--max";
    int64_t number = 0;
    if (!given || !ReadNumber(value, number) || (most && number == 0)) {
      if (error.empty()) {
        error = name + (most ? " needs a number of paths, 1 or more"
                             : " needs a number of milliseconds");
      }
    } else if (most) {
      listing.most = static_cast<uint64_t>(number);
    } else {
      listing.withinMs = number;
    }
    return true;
  }
  return false;
}

}  // namespace

Request Read(const std::vector<std::string>& arguments) {
  Request request;
  bool decided = false;
  bool optionsEnded = false;
  bool listed = false;  // an option of --list was given
  std::string listError;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      request.operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (ReadListOption(arguments, i, request.listing, listError)) {
      listed = true;
      continue;
    }
    if (decided) continue;
    decided = true;
    if (argument == "-h" || argument == "--help") {
      request.action = Action::kHelp;
    } else if (argument == "--version") {
      request.action = Action::kVersion;
    } else if (argument == "--list") {
      request.action = Action::kList;
    } else if (argument == "--init" || argument.rfind("--init=", 0) == 0) {
      const bool joined = argument.size() > 6;
      if (!joined && i + 1 >= arguments.size()) {
        request.action = Action::kUsage;
        request.error = "--init needs a shell: bash, zsh or fish";
        continue;
      }
      request.action = Action::kInit;
      request.shell = joined ? argument.substr(7) : arguments[++i];
    } else {
      request.action = Action::kUsage;
      request.error = "unknown option " + argument + " (q --help lists the options)";
    }
  }
  if (request.action == Action::kUsage) return request;
  if (!listError.empty()) {
    request.action = Action::kUsage;
    request.error = listError;
  } else if (listed && request.action == Action::kRun) {
    request.action = Action::kUsage;
    request.error = "-0, --max, --time-limit and --spelling go with --list";
  } else if (request.action == Action::kList && request.operands.empty()) {
    request.action = Action::kUsage;
    request.error = "--list needs a pattern: q --list doc";
  }
  if (request.action == Action::kRun && request.operands.size() == 1 &&
      request.operands[0] == "-") {
    request.action = Action::kBack;
  }
  return request;
}

}  // namespace host_options
