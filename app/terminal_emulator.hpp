#pragma once

#include <signal.h>

#include <string>

namespace app {

// Debian's name for the desktop's terminal emulator, which every terminal emulator
// package provides; it takes the program to run after -e.
constexpr const char* kTerminalEmulator = "/usr/bin/x-terminal-emulator";

// The variable of the program's own that the game handed to the terminal emulator finds
// set. Started there without a terminal all the same (an emulator that runs the command
// as it is, or hands it on to something that does), the game must not hand itself over
// again: each time would start it once more the same way.
constexpr const char* kFromTerminalEmulator = "GAMBERI_FROM_TERMINAL_EMULATOR";

bool started_by_terminal_emulator();

// Replaces this process with the desktop's terminal emulator running the game at
// `executable`, which there finds a terminal, under a path that no splitting of the
// emulator's command line can change (plain_path.hpp), with the signal mask `mask`, the
// one the program started with. Returns only when that cannot be done, with the reason.
std::string play_in_terminal_emulator(const std::string& executable, const sigset_t& mask);

}  // namespace app
