#pragma once

#include <termios.h>

#include <vector>

#include "signals.hpp"

// The terminal's modes as the game needs them, and whether the terminal is the
// process's to change.
namespace console::terminal {

using FoundModes = std::vector<EmergencyReset::Modes>;

// Whether the two descriptors are the same terminal.
bool same_terminal(int a, int b);

// The modes of the terminals behind the two descriptors (one, where `one_terminal` says
// both are the same terminal) as they are now.
FoundModes modes_now(int in_fd, int out_fd, bool one_terminal);

// What the game needs, made from the modes found: no line editing, echo, signals from
// keys or flow control on input, and no processing of output, so that every byte the
// back end sends reaches the terminal as it is (no line feed turned into two bytes, no tab into
// blanks).
termios program_modes(const termios& found);

// Sets `modes` or, with `program`, the program's modes made from them. At once: the
// output still waiting for the terminal is not waited for, nor typed input dropped.
void set_modes(const FoundModes& modes, bool program);

// Whether the process is in the foreground of its terminal, and so may change it; a
// terminal that is not the process's controlling terminal is taken to be its own.
bool in_foreground(int fd);

}  // namespace console::terminal
