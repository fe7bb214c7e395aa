#include "console_choice.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "terminal_emulator.hpp"

namespace app {
namespace {

bool has_terminal(const ConsoleFacts& f) {
  return f.stdin_terminal || f.stdout_terminal || f.controlling_terminal;
}

bool set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

InputKind kind_of(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return InputKind::other;
  if (S_ISFIFO(st.st_mode)) return InputKind::pipe;
  if (S_ISSOCK(st.st_mode)) return InputKind::socket;
  if (S_ISREG(st.st_mode)) return InputKind::regular_file;
  return InputKind::other;
}

bool controlling_terminal() {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace

ConsoleKind choose_console(const ConsoleFacts& facts) {
  if (facts.window_asked) return ConsoleKind::window;
  if (!has_terminal(facts) && facts.stdin_kind == InputKind::other && facts.display &&
      !facts.from_terminal_emulator) {
    return ConsoleKind::window;
  }
  return without_window(facts);
}

ConsoleKind without_window(const ConsoleFacts& facts) {
  return facts.stdin_terminal && facts.stdout_terminal ? ConsoleKind::terminal
                                                       : ConsoleKind::stream;
}

bool wants_terminal_emulator(const ConsoleFacts& facts) {
  return !facts.window_asked && choose_console(facts) == ConsoleKind::window;
}

bool terminal_emulator_gave_no_terminal(const ConsoleFacts& facts) {
  return facts.from_terminal_emulator && !facts.window_asked && !has_terminal(facts);
}

ConsoleFacts observe_console_facts(bool window_asked) {
  ConsoleFacts f;
  f.stdin_terminal = isatty(STDIN_FILENO) != 0;
  f.stdout_terminal = isatty(STDOUT_FILENO) != 0;
  f.stdin_kind = kind_of(STDIN_FILENO);
  f.display = set("WAYLAND_DISPLAY") || set("DISPLAY");
  f.window_asked = window_asked;
  f.from_terminal_emulator = started_by_terminal_emulator();
  // Opening /dev/tty is the costly question, and for a game in a pipe or at a terminal
  // its answer cannot change the choice: it is asked only where, without a controlling
  // terminal, the window would be chosen unasked or the terminal emulator found to
  // have given none.
  if (wants_terminal_emulator(f) || terminal_emulator_gave_no_terminal(f)) {
    f.controlling_terminal = controlling_terminal();
  }
  return f;
}

}  // namespace app
