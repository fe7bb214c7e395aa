#pragma once

#include <chrono>
#include <string>

// While the window opens on Wayland, a compositor that goes away makes the toolkit
// crash inside its own clean-up: its decoration library destroys, on the broken
// connection, objects it never had (a null pointer). The X library calls the program's
// handler when its connection breaks (x_error_handlers.hpp); the Wayland library calls
// nothing. So, for as long as this lives, SIGSEGV and SIGBUS come to a handler of the
// program's: a fault while the window opens, where the compositor is found gone, ends
// the process as for any display lost while the window opens, with 255 and one line.
// Any other such signal goes on as it came, to the action it had before: a fault of
// the program's own is never taken for the display's, nor a signal sent by another
// process for a fault.
namespace console::window {

// How long the handler waits for the compositor to answer before it takes the fault
// for one of the program's own: a compositor that works answers at once.
inline constexpr std::chrono::milliseconds kCompositorAnswerBound{1000};

class WaylandStartGuard {
 public:
  // `display` as named to the player, `socket` the path the toolkit connects to.
  WaylandStartGuard(const std::string& display, const std::string& socket);
  ~WaylandStartGuard();
  WaylandStartGuard(const WaylandStartGuard&) = delete;
  WaylandStartGuard& operator=(const WaylandStartGuard&) = delete;

 private:
  bool taken_ = false;
};

}  // namespace console::window
