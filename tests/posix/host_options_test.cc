// The host's options read from the arguments: which action, which operands.
#include "host_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host_options::Action;

// An option decides as soon as it is met: "--help" before "-x" is help, the other way round a
// usage error. Operands read before it are kept. After "--" dashed words are operands, yet a lone
// "-" still means going back, and with a second word it is an ordinary operand.
TEST(HostOptions, TheFirstOptionDecidesAndDoubleDashEndsThem) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::vector<std::string> operands;
    std::string shell;
  };
  // clang-format off
  const Case cases[] = {
      {{}, Action::kRun, {}, ""},
      {{"doc"}, Action::kRun, {"doc"}, ""},
      {{"doc", "/a"}, Action::kRun, {"doc", "/a"}, ""},
      {{"-"}, Action::kBack, {"-"}, ""},
      {{"--", "-"}, Action::kBack, {"-"}, ""},
      {{"-", "x"}, Action::kRun, {"-", "x"}, ""},
      {{"--", "-x", "--help"}, Action::kRun, {"-x", "--help"}, ""},
      {{"-h"}, Action::kHelp, {}, ""},
      {{"doc", "--help"}, Action::kHelp, {"doc"}, ""},
      {{"--help", "-x"}, Action::kHelp, {}, ""},
      {{"-x", "--help"}, Action::kUsage, {}, ""},
      {{"--version"}, Action::kVersion, {}, ""},
      {{"--init", "fish"}, Action::kInit, {}, "fish"},
      {{"--init=zsh"}, Action::kInit, {}, "zsh"},
      {{"--init"}, Action::kUsage, {}, ""},
      {{"--help=x"}, Action::kUsage, {}, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The rows have no names, so a failure is identified by its arguments.
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const host_options::Request request = host_options::Read(c.arguments);
    EXPECT_EQ(request.action, c.action);
    EXPECT_EQ(request.operands, c.operands);
    EXPECT_EQ(request.shell, c.shell);
    // Checked both ways: a usage error must carry a message, and no other action may.
    EXPECT_EQ(request.error.empty(), c.action != Action::kUsage);
  }
}

}  // namespace
