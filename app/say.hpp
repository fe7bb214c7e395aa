#pragma once

#include <string_view>

namespace app {

// One line on standard error in the program's style, "gamberi: <line>", with whatever
// came from outside in it (paths, a library's error) shown as printable() shows it.
// A standard error that cannot take it, or takes none of it for a second, changes
// nothing (write_line_quietly).
void say(std::string_view line);

}  // namespace app
