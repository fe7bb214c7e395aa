#include "terminal_emulator.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace app {
namespace {

// Some terminal emulators take what follows -e as one command line to split, not as
// the program's path: a path is handed over only when no such splitting can change it.
bool plain(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  for (const char c : path) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '/' || c == '.' || c == '_' || c == '-' || c == '+';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string play_in_terminal_emulator(const std::string& executable) {
  if (!plain(executable)) return "the program's path " + executable + " is not a plain one";
  if (access(kTerminalEmulator, X_OK) != 0)
    return std::string(kTerminalEmulator) + " is not installed";
  const char* const argv[] = {"x-terminal-emulator", "-e", executable.c_str(), nullptr};
  execv(kTerminalEmulator, const_cast<char* const*>(argv));
  return std::string(kTerminalEmulator) + " cannot be started: " + std::strerror(errno);
}

}  // namespace app
