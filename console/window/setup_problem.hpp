#pragma once

#include <string>
#include <utility>

// Why no window could be had, as a cause and the detail that goes with it (a display's
// name, a path, the toolkit's own words); the line the player reads is made from them
// in one place.
namespace console::window {

enum class SetupFailure {
  no_signal_pipe,        // the pipe that signals wake the wait with
  no_timers,             // the timers of the display's deadlines
  display_unreachable,   // detail: the display's name
  display_silent,        // it accepts and does not answer; detail: its name
  toolkit_refused,       // the toolkit cannot start its video; detail: its error
  driver_draws_nowhere,  // offscreen, dummy...; detail: the driver's name
  driver_not_served,     // a driver that is neither X11 nor Wayland; detail: its name
  font_library,          // detail: the font library's error
  font_missing,          // the family is nowhere
  font_search_silent,    // fontconfig does not answer in time
  font_not_a_file,       // detail: the path
  font_unreadable,       // detail: the path; words: the cause
  font_size,             // detail: the size in pixels
  window_refused,        // detail: the toolkit's error
  no_window_details,     // the toolkit tells nothing of the window; detail: its error
  depth_not_served,      // detail: the display's depth in bits
  no_surface,            // detail: the toolkit's error
};

struct SetupProblem {
  SetupProblem() = default;
  explicit SetupProblem(SetupFailure c, std::string d = {}, std::string w = {})
      : cause(c), detail(std::move(d)), words(std::move(w)) {}

  SetupFailure cause = SetupFailure::no_surface;
  std::string detail;
  std::string words;  // the system's own, where the detail names something else
};

// The reason, one line without its end, in the words of the program's reasons.
std::string describe(const SetupProblem& problem);

}  // namespace console::window
