#pragma once

#include <string_view>

namespace app {

// One line on standard error in the program's style, "gamberi: <line>", with whatever
// came from outside in it (paths, a library's error) shown as printable() shows it.
// A standard error that cannot take it changes nothing.
void say(std::string_view line);

}  // namespace app
