#pragma once

// Where the console opens: a window of its own, the terminal, or plain streams. A
// player who starts the game from the desktop gets the window, a script that pipes into
// it gets plain streams, a player in a terminal gets the terminal unless they ask for
// the window. These are the rules, over what the program finds at start.

namespace app {

enum class InputKind {
  pipe,
  socket,
  regular_file,
  other,  // a terminal, /dev/null or another device, or nothing at all
};

struct ConsoleFacts {
  bool stdin_terminal = false;
  bool stdout_terminal = false;
  bool controlling_terminal = false;  // /dev/tty opens
  InputKind stdin_kind = InputKind::other;
  bool display = false;       // WAYLAND_DISPLAY or DISPLAY is set
  bool window_asked = false;  // --window
  // Started by the desktop's terminal emulator, which the program hands itself to when
  // it has no terminal and no window (see terminal_emulator.hpp).
  bool from_terminal_emulator = false;
};

enum class ConsoleKind { window, terminal, stream };

// --window opens the window from anywhere. Without it, the window opens when the program
// has no terminal at all (neither standard input nor standard output is one, and there
// is no controlling terminal), standard input is not a pipe, a socket or a regular file,
// and a display is at hand, unless the terminal emulator started it: the window could
// not be had a moment ago. Otherwise the terminal, when standard input and standard
// output are both one; plain streams in every other case.
ConsoleKind choose_console(const ConsoleFacts& facts);

// Where the console opens when the window was chosen without --window and cannot be
// had: the terminal if there is one, plain streams otherwise.
ConsoleKind without_window(const ConsoleFacts& facts);

// Whether a game that cannot have its window should be played in the desktop's
// terminal emulator instead: it was started from the desktop (the window was chosen
// without --window), where plain streams would show the player nothing.
bool wants_terminal_emulator(const ConsoleFacts& facts);

// Whether the desktop's terminal emulator started the game without giving it a
// terminal: it is not handed over again, which would start it again the same way
// without end, and plays on plain streams, with a line that says why.
bool terminal_emulator_gave_no_terminal(const ConsoleFacts& facts);

// What the program finds about itself: its descriptors, its controlling terminal and
// its environment. The controlling terminal is looked for only where it can change
// the choice; elsewhere it is reported absent.
ConsoleFacts observe_console_facts(bool window_asked);

}  // namespace app
