#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/backend.hpp"

namespace app {

// A back end built as a module: its file, and what the reasons call it.
struct Module {
  std::string_view file;
  std::string_view what;
};

inline constexpr Module kTerminalModule = {"gamberi-terminal.so", "the terminal's back end"};
inline constexpr Module kWindowModule = {"gamberi-window.so", "the window"};

// Where modules are looked for, best first, every one an absolute directory: where the
// program was installed with its modules, and, as in the build tree, its own
// directory; where the system cannot tell the executable's path, the directory it was
// configured to install them in. Never the working directory, nowhere the environment
// could point to.
std::vector<std::string> module_directories();

// Opens the back end of `module`, from the first of module_directories() that holds
// its file, once the file is known to be whole. The module stays loaded until exit.
console::Opened load_backend(const Module& module, int in_fd, int out_fd, const std::string& title);

}  // namespace app
