/*
 * Tries one video driver after another until the toolkit's video starts on one. The list comes
 * from the environment, and a Wayland entry is looked at before the toolkit is let near it. A
 * refusal there or a failed start adds its reason to `why_not` and moves on to the next driver,
 * while a signal during the look ends the search at once.
 */
#include "video_start.hpp"

#include <strings.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "sdl.hpp"
#include "wayland_probe.hpp"

namespace console::window {
namespace {

// An unset variable and an empty one give the same empty string, so callers need only one test.
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The drivers to try, in order: those the player named, or the displays that are set.
std::vector<std::string> drivers_to_try() {
  std::vector<std::string> drivers;
  const std::string named = variable("SDL_VIDEODRIVER");
  if (named.empty()) {
    if (!variable("DISPLAY").empty()) drivers.push_back("x11");
    if (!variable("WAYLAND_DISPLAY").empty()) drivers.push_back("wayland");
    return drivers;
  }
  std::string_view rest(named);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    // Empty entries are skipped: ",x11,,wayland" gives x11, then wayland.
    if (comma != 0) drivers.emplace_back(rest.substr(0, comma));
    rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
  }
  return drivers;
}

void add_reason(std::string& why_not, const std::string& reason) {
  why_not += (why_not.empty() ? "" : "; ") + reason;
}

}  // namespace

VideoStart start_video(SignalWatch& signals, std::string& why_not) {
  why_not.clear();
  for (const std::string& driver : drivers_to_try()) {
    // Listed names keep the case they were typed in, so "Wayland" has to match here too, or it
    // would start without the look.
    if (strcasecmp(driver.c_str(), "wayland") == 0) {
      const std::string name = variable("WAYLAND_DISPLAY");
      const WaylandLook look = look_at_wayland_display(name.empty() ? "wayland-0" : name, signals);
      if (look.verdict == WaylandLook::Verdict::ended) return VideoStart::ended;
      if (look.verdict == WaylandLook::Verdict::refused) {
        add_reason(why_not, look.why_not);
        continue;
      }
    }
    // Over SDL_VIDEODRIVER too, which would otherwise take the driver's place.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return VideoStart::started;
    add_reason(why_not, std::string("the window system cannot be reached: ") + SDL_GetError());
  }
  if (why_not.empty()) why_not = "neither WAYLAND_DISPLAY nor DISPLAY is set";
  return VideoStart::refused;
}

}  // namespace console::window
