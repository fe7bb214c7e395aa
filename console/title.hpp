#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The console's title: the program's path while the game runs, "(Inactive path)"
// afterwards. A terminal is sent its title inside an escape sequence, so any control
// character in it could end that sequence and start a command of its own; a path is
// free to hold such bytes, and none of them may reach a terminal or a window's title.
namespace console::title {

// The longest title the console shows, in characters.
constexpr std::size_t kMaxChars = 79;

// `path` taken as UTF-8, at most kMaxChars characters of it, with every C0 control,
// DEL, C1 control, every character that acts on the text around it instead of showing
// (Unicode's format characters, line and paragraph separators) and every byte that is
// not part of valid UTF-8 turned into '?'.
std::string sanitize(std::string_view path);

// The title once the game is over, for a path already sanitized.
std::string inactive(std::string_view sanitized);

}  // namespace console::title
