#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The console's title on a terminal. A title is sent inside an escape sequence, so any
// control character in it could end that sequence and start a command of its own:
// a path is free to hold such bytes, and none of them may reach the terminal.
namespace console::terminal_title {

// The longest title the console shows, in characters.
constexpr std::size_t kMaxChars = 79;

// `path` taken as UTF-8, at most kMaxChars characters of it, with every C0 control,
// DEL, C1 control and every byte that is not part of valid UTF-8 turned into '?'.
std::string sanitize(std::string_view path);

// The title once the game is over, for a path already sanitized.
std::string inactive(std::string_view sanitized);

// The bytes that set the terminal's window title (xterm's OSC 2).
std::string set_sequence(std::string_view text);

}  // namespace console::terminal_title
