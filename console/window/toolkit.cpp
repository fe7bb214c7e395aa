#include "toolkit.hpp"

#include <cstdlib>
#include <utility>
#include <vector>

#include "desktop_identity.hpp"
#include "display_link.hpp"
#include "exit_deadlines.hpp"
#include "sdl.hpp"
#include "video_drivers.hpp"
#include "wayland_probe.hpp"
#include "x_display_probe.hpp"

namespace console::window {

std::optional<SetupProblem> Toolkit::start() {
  // The program takes SIGINT and SIGTERM itself (see window_signals.hpp); closing the
  // window is the game's to decide; a console does not keep the screen saver away; and
  // the desktop's compositor stays on for an ordinary window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  name_windows_after_the_desktop_entry();
  std::vector<SetupProblem> refused;
  for (const std::string& driver : video_drivers_to_try()) {
    std::optional<SetupProblem> problem = start_video(driver);
    if (!problem) break;
    refused.push_back(std::move(*problem));
  }
  if (!video_) return SetupProblem::of_drivers(std::move(refused));
  if (TTF_Init() != 0) return SetupProblem(SetupFailure::font_library, TTF_GetError());
  fonts_ = true;
  return std::nullopt;
}

std::optional<SetupProblem> Toolkit::start_video(const std::string& driver) {
  // Looked at with bounds of their own: the toolkit's own connection would wait for
  // them without one.
  std::optional<std::string> display;
  if (driver == "x11") {
    if (auto problem = check_x_display()) return problem;
    if (const char* named = std::getenv("DISPLAY")) display = named;
  } else if (driver == "wayland") {
    if (auto problem = check_wayland_display()) return problem;
    display = wayland_display_name();
    if (const auto socket = wayland_socket_path(*display))
      wayland_guard_.emplace(*display, *socket);
  }
  // Over SDL_VIDEODRIVER too, which would otherwise take the driver's place.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
  {
    const ExitDeadlines::DisplayCall call;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      wayland_guard_.reset();
      // The display answered a moment ago, and has gone since.
      if (display && !display->empty()) {
        return SetupProblem(SetupFailure::display_unreachable, *display);
      }
      return SetupProblem(SetupFailure::toolkit_refused, SDL_GetError());
    }
  }
  video_ = true;
  if (auto problem = DisplayLink::check_driver(this->driver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_ = false;
    wayland_guard_.reset();
    return problem;
  }
  return std::nullopt;
}

const char* Toolkit::driver() const {
  const char* name = video_ ? SDL_GetCurrentVideoDriver() : nullptr;
  return name != nullptr ? name : "";
}

void Toolkit::stop() {
  if (std::exchange(fonts_, false)) TTF_Quit();
  if (std::exchange(video_, false) && !abandoned_) SDL_Quit();
  wayland_guard_.reset();
}

}  // namespace console::window
