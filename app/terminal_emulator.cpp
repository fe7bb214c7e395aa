/*
 * Hands this process over to the terminal emulator through execv(), which returns only on failure.
 * The checks that can fail earlier come before the signal mask and the environment are touched, so
 * their returns have nothing to undo. After a failed execv() the variable is removed and the old
 * mask put back, and the caller can go on.
 */
#include "terminal_emulator.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "plain_path.hpp"

namespace app {

bool started_by_terminal_emulator() {
  const char* value = std::getenv(kFromTerminalEmulator);
  return value != nullptr && *value != '\0';
}

std::string play_in_terminal_emulator(const std::string& executable, const sigset_t& mask) {
  if (access(kTerminalEmulator, X_OK) != 0) {
    return std::string(kTerminalEmulator) + " is not installed";
  }
  if (executable.empty()) return "the program cannot tell where its executable is";
  std::string why_not;
  const std::string command = plain_path_to(executable, why_not);
  if (command.empty()) return "the program cannot be handed over: " + why_not;
  const char* const argv[] = {"x-terminal-emulator", "-e", command.c_str(), nullptr};
  // Whatever the back ends tried before holds none of the signals the emulator gets.
  sigset_t before;
  sigprocmask(SIG_SETMASK, &mask, &before);
  setenv(kFromTerminalEmulator, "1", 1);
  execv(kTerminalEmulator, const_cast<char* const*>(argv));
  // Saved at once, since the two calls that follow may change errno.
  const int error = errno;
  unsetenv(kFromTerminalEmulator);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return std::string(kTerminalEmulator) + " cannot be started: " + std::strerror(error);
}

}  // namespace app
