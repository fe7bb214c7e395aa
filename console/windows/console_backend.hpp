#pragma once

#include <windows.h>

#include <string>

#include "console/backend.hpp"

namespace console {

// The 80x25 screen in the Windows console of `in` and `out` (standard input and
// output, when both are a console), with line input, echo and the inactive state; or,
// when the console cannot be taken, the reason. `title` (UTF-8) is shown while the
// game runs.
Opened open_console_backend(HANDLE in, HANDLE out, const std::string& title);

}  // namespace console
