#include "open_console.hpp"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/stream/stream_backend.hpp"
#include "console_choice.hpp"
#include "load_backend.hpp"
#include "terminal_emulator.hpp"

namespace app {
namespace {

void say(const std::string& line) { std::fprintf(stderr, "gamberi: %s\n", line.c_str()); }

const char* playing(ConsoleKind kind) {
  return kind == ConsoleKind::terminal ? "playing in the terminal" : "playing on plain streams";
}

console::Opened open_window(const ConsoleFacts& facts) {
  if (!facts.display) return console::Opened::failed("neither WAYLAND_DISPLAY nor DISPLAY is set");
  return load_backend("gamberi-window.so", STDIN_FILENO, STDOUT_FILENO, executable_path());
}

}  // namespace

std::unique_ptr<console::Backend> open_console(bool window_asked) {
  const ConsoleFacts facts = observe_console_facts(window_asked);
  ConsoleKind kind = choose_console(facts);
  if (kind == ConsoleKind::window) {
    console::Opened window = open_window(facts);
    if (window.backend) return std::move(window.backend);
    if (facts.window_asked) {
      say("no window can be opened: " + window.why_not);
      return nullptr;
    }
    // The window is chosen only where there is no terminal: the player would see
    // nothing of plain streams, so the desktop's terminal emulator gets the game.
    kind = without_window(facts);
    say("no window (" + window.why_not + "); playing in the desktop's terminal emulator");
    say(play_in_terminal_emulator(executable_path()) + "; " + playing(kind));
  }
  if (kind == ConsoleKind::terminal) {
    console::Opened terminal =
        load_backend("gamberi-terminal.so", STDIN_FILENO, STDOUT_FILENO, executable_path());
    if (terminal.backend) return std::move(terminal.backend);
    say("the terminal cannot be driven (" + terminal.why_not + "); playing on plain streams");
  }
  return console::open_stream_backend(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace app
