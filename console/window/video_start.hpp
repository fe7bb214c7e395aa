#pragma once

#include <string>

#include "window_signals.hpp"

// Starts the toolkit's video on the display at hand. The toolkit's own order is X11
// first and Wayland after it, falling through to whatever else it was built with; here
// each driver is named to it in turn, X11 where DISPLAY is set and Wayland where
// WAYLAND_DISPLAY is (or the drivers SDL_VIDEODRIVER lists), so that it never starts on
// a Wayland display that the program has not looked at first.
namespace console::window {

enum class VideoStart {
  started,
  refused,  // `why_not` says why, for every driver tried
  ended,    // a signal came while a display was looked at
};

VideoStart start_video(SignalWatch& signals, std::string& why_not);

}  // namespace console::window
