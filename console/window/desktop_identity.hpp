#pragma once

#include "sdl.hpp"

// How the desktop tells the game's window from others: by the name of the game's
// desktop entry (gamberi.desktop), which is an X11 window's class and a Wayland
// window's app id, and through the entry by its icon; on X11 the window also carries
// the icon itself (_NET_WM_ICON), for the task bars that take it from there.
namespace console::window {

// The entry's name, without ".desktop".
constexpr const char* kDesktopEntry = "gamberi";

// Before the toolkit's video starts: the class and the app id are the entry's name,
// not the name the executable happens to have.
void name_windows_after_the_desktop_entry();

// The icon on `window`, where the window system takes one from the program.
void show_icon(SDL_Window* window);

}  // namespace console::window
