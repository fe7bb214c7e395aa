#pragma once

#include <string>
#include <vector>

// The video drivers the toolkit is told to take, one at a time and in order: those
// that SDL_VIDEODRIVER lists, or else X11 where DISPLAY is set and then Wayland where
// WAYLAND_DISPLAY is. Left to itself, the toolkit would start on a Wayland display that
// the program has not looked at first, and go on, when the displays fail, to drivers
// that draw on no screen.
namespace console::window {

// From the three variables' values (null where one is not set), names in lower case,
// as the toolkit matches them.
std::vector<std::string> video_drivers(const char* named, const char* display,
                                       const char* wayland_display);
// The same from the environment.
std::vector<std::string> video_drivers_to_try();

}  // namespace console::window
