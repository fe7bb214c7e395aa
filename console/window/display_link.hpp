#pragma once

#include <memory>
#include <optional>
#include <string>

#include "sdl.hpp"

// The connection to the display server behind the window, for what the toolkit does
// not offer: its descriptor, so that the event wait can sleep on it beside the signal
// pipe; noticing that the server has gone; the bell; and the desktop's scale.
namespace console::window {

class DisplayLink {
 public:
  // The link behind `window`, or null with the cause in `why_not`: the window is on a
  // display server other than X11 or Wayland.
  static std::unique_ptr<DisplayLink> of(SDL_Window* window, std::string& why_not);
  virtual ~DisplayLink() = default;

  // Readable when the server has sent something.
  virtual int fd() const = 0;
  // Sends what the toolkit has written, before the program sleeps.
  virtual void flush() = 0;
  // The server has gone away, or the connection broke.
  bool lost() const { return lost_ || broken(); }
  void mark_lost() { lost_ = true; }
  // Whether events the program has not read yet may wait in the connection for as long
  // as it takes. A Wayland compositor holds only a few kilobytes for a client and
  // drops one that reads too slowly, so there they are read as soon as they come.
  virtual bool holds_unread_events() const { return true; }
  // Nothing where the server has no bell.
  virtual void bell() {}
  // The desktop's Xft.dpi, where the server keeps X resources; none elsewhere.
  virtual std::optional<double> xft_dpi() const { return std::nullopt; }

 protected:
  // The connection's own word that it has broken, where it keeps one.
  virtual bool broken() const { return false; }

  bool lost_ = false;
};

}  // namespace console::window
