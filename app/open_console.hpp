#pragma once

#include <memory>

#include "console/backend.hpp"

namespace app {

// The exit status when --window was given and no window can be opened.
constexpr int kNoWindow = 2;

struct OpenedConsole {
  std::unique_ptr<console::Backend> backend;
  bool plain_streams = false;
};

// The console's back end, by the rules of console_choice.hpp, with one line on standard
// error for each fallback and its cause. No back end when --window was given and no
// window can be opened: the program then ends with kNoWindow, before anything is
// played.
OpenedConsole open_console(bool window_asked);

}  // namespace app
