#pragma once

#include <windows.h>

namespace console::windows {

// Whether `h` is a console rather than a file or a pipe: only a console has modes.
inline bool is_console(HANDLE h) {
  DWORD mode = 0;
  return GetConsoleMode(h, &mode) != 0;
}

}  // namespace console::windows
