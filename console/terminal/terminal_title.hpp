#pragma once

#include <string>
#include <string_view>

namespace console::terminal_title {

// The bytes that set the terminal's window title (xterm's OSC 2), for a title already
// sanitized (console/title.hpp).
std::string set_sequence(std::string_view title);

}  // namespace console::terminal_title
