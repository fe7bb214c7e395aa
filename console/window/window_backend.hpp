#pragma once

#include <string>

#include "console/backend.hpp"

namespace console {

// The 80x25 screen in a window of its own, with line input, echo and the inactive
// state; or, when no window can be had, the reason. `title` is shown while the game
// runs.
Opened open_window_backend(const std::string& title);

}  // namespace console
