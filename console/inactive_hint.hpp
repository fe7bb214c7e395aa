#pragma once

#include <string_view>

namespace console {

// Where the screen the game has ended on stays until the player closes it, and closing
// it takes a key, this says which: shown in reverse video, below the screen or over
// its bottom row.
constexpr std::string_view kInactiveHint = "Premere INVIO, Esc o q per chiudere";

}  // namespace console
