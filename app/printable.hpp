#pragma once

#include <string>
#include <string_view>

namespace app {

// Text that comes from outside (an argument, a path, a library's error) as the program
// shows it on a terminal: printable ASCII stands as it is, every other byte is written
// as \xHH, and a backslash, or any character of `escaped_too`, gets a backslash before
// it. Nothing shown this way can start an escape sequence or pass for one of these
// escapes.
std::string printable(std::string_view text, std::string_view escaped_too = {});

}  // namespace app
