#pragma once

#include <chrono>
#include <string>

#include "window_signals.hpp"

// A look at a Wayland display before the toolkit is started on it. The toolkit takes
// for granted that the compositor has a keyboard and a shell for ordinary windows: on
// one without a seat (a headless compositor) it dies of a null pointer inside its own
// start-up, and on a socket that never answers it waits for ever. So the program asks
// the display itself, on a connection of its own, with every wait bounded and the signal
// pipe watched beside it.
namespace console::window {

struct WaylandLook {
  enum class Verdict {
    usable,
    refused,  // `why_not` says why, naming the display
    ended,    // SIGHUP, SIGTERM or SIGINT came while it looked
  };
  Verdict verdict = Verdict::refused;
  std::string why_not;
};

// How long the display may take to answer, in all.
constexpr std::chrono::milliseconds kWaylandPatience{3000};

// Looks at the display named `name` as WAYLAND_DISPLAY names it (a socket in
// XDG_RUNTIME_DIR, or an absolute path): it must answer within `patience` and offer a
// seat with a keyboard and xdg_wm_base.
WaylandLook look_at_wayland_display(const std::string& name, SignalWatch& signals,
                                    std::chrono::milliseconds patience = kWaylandPatience);

}  // namespace console::window
