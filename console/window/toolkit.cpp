#include "toolkit.hpp"

#include <utility>

#include "sdl.hpp"

namespace console::window {

std::optional<SetupProblem> Toolkit::start() {
  // The program takes SIGINT and SIGTERM itself (see window_signals.hpp); closing the
  // window is the game's to decide; a console does not keep the screen saver away; and
  // the desktop's compositor stays on for an ordinary window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, "gamberi");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return SetupProblem(SetupFailure::toolkit_refused, SDL_GetError());
  }
  video_ = true;
  if (TTF_Init() != 0) return SetupProblem(SetupFailure::font_library, TTF_GetError());
  fonts_ = true;
  return std::nullopt;
}

const char* Toolkit::driver() const {
  const char* name = video_ ? SDL_GetCurrentVideoDriver() : nullptr;
  return name != nullptr ? name : "";
}

void Toolkit::stop() {
  if (std::exchange(fonts_, false)) TTF_Quit();
  if (std::exchange(video_, false) && !abandoned_) SDL_Quit();
}

}  // namespace console::window
