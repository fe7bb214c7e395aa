#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "clipboard_text.hpp"
#include "sdl.hpp"
#include "setup_problem.hpp"
#include "x_visuals.hpp"

// The connection to the display server behind the window, for what the toolkit does
// not offer: its descriptor, so that the event wait can sleep on it beside the signal
// pipe; noticing that the server has gone; the bell; the desktop's scale; and the
// clipboard, where the toolkit's read of it falls short.
namespace console::window {

class DisplayLink {
 public:
  // Whether the toolkit's video driver puts windows on a display that a link serves:
  // X11 and Wayland do; offscreen and dummy draw on no screen at all.
  static std::optional<SetupProblem> check_driver(std::string_view driver);
  // The link behind `window`, or null with the cause in `problem`.
  static std::unique_ptr<DisplayLink> of(SDL_Window* window, SetupProblem& problem);
  virtual ~DisplayLink() = default;

  // Readable when the server has sent something.
  virtual int fd() const = 0;
  // Sends what the toolkit has written, before the program sleeps.
  virtual void flush() = 0;
  // The server has gone away, or the connection broke.
  bool lost() const { return lost_; }
  void mark_lost() { lost_ = true; }
  // Nothing where the server has no bell.
  virtual void bell() {}
  // The desktop's Xft.dpi, where the server keeps X resources; none elsewhere.
  virtual std::optional<double> xft_dpi() const { return std::nullopt; }
  // Whether the window's surface can be drawn in the window's pixels, or else in what
  // other visual of the display (X11); served elsewhere.
  virtual XVisualChoice surface_visual() const { return {}; }
  // The clipboard's text; the toolkit's own read where the link has none better.
  virtual ClipboardText clipboard_text();

 protected:
  bool lost_ = false;
};

}  // namespace console::window
