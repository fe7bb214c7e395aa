#include "open_console.hpp"

#include <signal.h>
#include <unistd.h>

#include <string>

#include "console/stream/stream_backend.hpp"
#include "console_choice.hpp"
#include "load_backend.hpp"
#include "own_executable.hpp"
#include "say.hpp"
#include "terminal_emulator.hpp"

namespace app {
namespace {

const char* playing(ConsoleKind kind) {
  return kind == ConsoleKind::terminal ? "playing in the terminal" : "playing on plain streams";
}

// The console's title: the executable's full path, or the program's name where the
// system cannot tell the path.
std::string title() {
  const std::string& path = own_executable();
  return path.empty() ? "gamberi" : path;
}

console::Opened open_window(const ConsoleFacts& facts) {
  if (!facts.display) return console::Opened::failed("neither WAYLAND_DISPLAY nor DISPLAY is set");
  return load_backend(kWindowModule, STDIN_FILENO, STDOUT_FILENO, title());
}

}  // namespace

OpenedConsole open_console(bool window_asked) {
  const ConsoleFacts facts = observe_console_facts(window_asked);
  ConsoleKind kind = choose_console(facts);
  if (kind == ConsoleKind::window) {
    // The mask the program was started with, for the terminal emulator: a window that
    // does not open leaves its signals held (caught_signals.hpp).
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    console::Opened window = open_window(facts);
    if (window.backend) return {std::move(window.backend)};
    if (facts.window_asked) {
      say("no window can be opened: " + window.why_not);
      return {};
    }
    // The window is chosen only where there is no terminal: the player would see
    // nothing of plain streams, so the desktop's terminal emulator gets the game.
    kind = without_window(facts);
    say("no window (" + window.why_not + "); playing in the desktop's terminal emulator");
    say(play_in_terminal_emulator(own_executable(), mask) + "; " + playing(kind));
  } else if (terminal_emulator_gave_no_terminal(facts)) {
    say("the desktop's terminal emulator gave the game no terminal; playing on plain streams");
  }
  if (kind == ConsoleKind::terminal) {
    console::Opened terminal = load_backend(kTerminalModule, STDIN_FILENO, STDOUT_FILENO, title());
    if (terminal.backend) return {std::move(terminal.backend)};
    say("the terminal cannot be driven (" + terminal.why_not + "); playing on plain streams");
  }
  return {console::open_stream_backend(STDIN_FILENO, STDOUT_FILENO), true};
}

}  // namespace app
