#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "setup_problem.hpp"

// A look at a Wayland display before the toolkit is started on it. The toolkit takes
// for granted that the compositor has a keyboard and a shell for ordinary windows: on
// one without a seat (a headless compositor) it dies of a null pointer inside its own
// start-up, and on a socket that never answers it waits for ever. So the program asks
// the display itself, on a connection of its own, with every wait bounded. A signal that
// ends the game meanwhile ends the process at once (exit_deadlines.hpp).
namespace console::window {

// How long the display may take to answer, in all.
inline constexpr std::chrono::milliseconds kWaylandPatience{3000};

// The display the toolkit would connect to: WAYLAND_DISPLAY, or the library's default.
std::string wayland_display_name();
// The socket that `name` names, as the Wayland library finds it: a path in
// XDG_RUNTIME_DIR, or the name itself where it is absolute; nullopt without the one.
std::optional<std::string> wayland_socket_path(const std::string& name);

// Looks at the display named `name` as WAYLAND_DISPLAY names it (a socket in
// XDG_RUNTIME_DIR, or an absolute path): it must answer within `patience` and offer a
// seat with a keyboard and xdg_wm_base. nullopt when it does.
std::optional<SetupProblem> look_at_wayland_display(
    const std::string& name, std::chrono::milliseconds patience = kWaylandPatience);

// The same for the display the toolkit would take.
inline std::optional<SetupProblem> check_wayland_display() {
  return look_at_wayland_display(wayland_display_name());
}

}  // namespace console::window
