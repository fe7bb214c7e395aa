#pragma once

// Terminal descriptions written by a test, compiled with tic into a directory of its
// own that TERMINFO then names.

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tmux_driver.hpp"

namespace compiled_description {

// Compiles `source` (terminfo's text form) into `dir`; returns TERMINFO=dir.
inline std::string compile(const tmux_driver::TempDir& dir, const std::string& source) {
  const std::string file = (dir.path() / "description.src").string();
  std::ofstream(file) << source;
  const std::string command = "tic -x -o " + tmux_driver::shell_command({dir.path().string()}) +
                              " " + tmux_driver::shell_command({file}) + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("tic failed");
  return "TERMINFO=" + dir.path().string();
}

}  // namespace compiled_description
