/*
 * Makes the one-line reason for a failed window setup by choosing a sentence for the cause and
 * putting the problem's detail into it where the sentence has a place for one.
 */
#include "setup_problem.hpp"

namespace console::window {

std::string describe(const SetupProblem& problem) {
  const std::string& d = problem.detail;
  // There is no default case, so a compiler that checks switches over enums can point out a new
  // cause that has no sentence here.
  switch (problem.cause) {
    case SetupFailure::no_signal_pipe:
      return "no pipe for the signals";
    case SetupFailure::no_timers:
      return "no timers to bound the waits on the display";
    case SetupFailure::display_unreachable:
      return "the display " + d + " cannot be reached";
    case SetupFailure::display_silent:
      return "the display " + d + " does not answer";
    case SetupFailure::toolkit_refused:
      return "the window system cannot be reached: " + d;
    case SetupFailure::driver_draws_nowhere:
      return "the video driver " + d + " draws on no screen";
    case SetupFailure::driver_not_served:
      return "the video driver " + d + " is neither X11 nor Wayland";
    case SetupFailure::font_library:
      return "the font library cannot start: " + d;
    case SetupFailure::font_missing:
      return "the font DejaVu Sans Mono cannot be found (Debian's fonts-dejavu-core has it)";
    // Kept apart from font_missing: here the fontconfig child was ended at its time bound, so
    // whether the font is installed remains unknown.
    case SetupFailure::font_search_silent:
      return "fontconfig gives no answer where the font DejaVu Sans Mono is";
    case SetupFailure::font_not_a_file:
      return "the font " + d + " is not a regular file";
    case SetupFailure::font_unreadable:
      // The detail is already taken by the path, so the reason comes from words, as in "the font
      // /a.ttf cannot be read: Permission denied".
      return "the font " + d + " cannot be read: " + problem.words;
    case SetupFailure::font_size:
      return "the font cannot be drawn at " + d + " pixels";
    case SetupFailure::window_refused:
      return "the window system refuses a window: " + d;
    case SetupFailure::no_window_details:
      return "the window system tells nothing of the window: " + d;
    case SetupFailure::depth_not_served:
      return "the display's colours, " + d + " bits deep, are not served";
    // Also the cause of a default-constructed SetupProblem, whose empty detail leaves nothing
    // after the colon.
    case SetupFailure::no_surface:
      return "the window has nothing to draw into: " + d;
  }
  // Reached only if cause holds a value outside the enumerators.
  return "the window cannot be opened";
}

}  // namespace console::window
