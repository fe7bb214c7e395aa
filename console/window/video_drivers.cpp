/*
 * Works out which video drivers to try, in order. Names given explicitly replace the guess from
 * the display variables; the environment is read in one function and interpreted in another that
 * works on plain arguments.
 */
#include "video_drivers.hpp"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace console::window {
namespace {

// An empty variable counts as unset.
bool set(const char* value) { return value != nullptr && *value != '\0'; }

std::string lower(std::string_view name) {
  std::string out(name);
  // std::tolower is undefined for negative values other than EOF, which a plain char can hold.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::vector<std::string> video_drivers(const char* named, const char* display,
                                       const char* wayland_display) {
  std::vector<std::string> drivers;
  if (!set(named)) {
    // With both displays set, X11 is tried before Wayland.
    if (set(display)) drivers.emplace_back("x11");
    if (set(wayland_display)) drivers.emplace_back("wayland");
    return drivers;
  }
  // A list as the toolkit reads it, "wayland,x11", empty names skipped.
  for (std::string_view rest(named); !rest.empty();) {
    // Without a comma, substr takes the whole rest and the loop ends; "Wayland,,x11" gives
    // "wayland" and "x11".
    const std::size_t comma = rest.find(',');
    const std::string_view name = rest.substr(0, comma);
    if (!name.empty()) drivers.push_back(lower(name));
    rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
  }
  return drivers;
}

std::vector<std::string> video_drivers_to_try() {
  return video_drivers(std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"),
                       std::getenv("WAYLAND_DISPLAY"));
}

}  // namespace console::window
