#include "desktop_identity.hpp"

#include <stdlib.h>

#include "icon_pixels.hpp"

namespace console::window {

void name_windows_after_the_desktop_entry() {
  SDL_SetHint(SDL_HINT_APP_NAME, kDesktopEntry);
  // The toolkit reads the class and the app id from the environment only; otherwise
  // it names them after the executable.
  setenv("SDL_VIDEO_X11_WMCLASS", kDesktopEntry, 1);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kDesktopEntry, 1);
}

void show_icon(SDL_Window* window) {
  // The toolkit copies the pixels into the window's property; the surface only lends
  // them for the call.
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(kIconPixels), kIconSide,
                                         kIconSide, 32, kIconSide * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace console::window
