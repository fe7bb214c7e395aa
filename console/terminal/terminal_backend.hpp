#pragma once

#include <string>

#include "console/backend.hpp"

namespace console {

// The 80x25 screen drawn on the terminal behind the two descriptors, with line input,
// echo and the inactive state; or, when the terminal cannot be driven, the reason.
// `title` is shown while the game runs.
Opened open_terminal_backend(int in_fd, int out_fd, const std::string& title);

}  // namespace console
