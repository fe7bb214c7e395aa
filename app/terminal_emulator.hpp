#pragma once

#include <string>

namespace app {

// Debian's name for the desktop's terminal emulator, which every terminal emulator
// package provides; it takes the program to run after -e.
constexpr const char* kTerminalEmulator = "/usr/bin/x-terminal-emulator";

// Replaces this process with the desktop's terminal emulator running the game at
// `executable`, which there finds a terminal. Returns only when that cannot be done,
// with the reason.
std::string play_in_terminal_emulator(const std::string& executable);

}  // namespace app
