// The shell functions for bash, zsh and fish, as they stood when q was
// built (shell/q.bash, q.zsh, q.fish), for `q-chdir --init SHELL`.
#pragma once

#include <string_view>

namespace shell_files {

// The file for "bash", "zsh" or "fish"; empty for any other name.
std::string_view For(std::string_view shell);

}  // namespace shell_files
