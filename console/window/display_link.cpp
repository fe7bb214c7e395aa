#include "display_link.hpp"

#include <SDL2/SDL_syswm.h>
#include <wayland-client-core.h>

#include "font_size.hpp"

namespace console::window {
namespace {

// X11, through the toolkit's own Xlib connection.
class X11Link final : public DisplayLink {
 public:
  explicit X11Link(Display* display) : display_(display) {
    // Without an exit handler of our own, Xlib ends the process when the server goes;
    // with one that returns, every later call fails at once and the game ends as it
    // would on a closed window. Xlib's note on standard error is left out too: the game
    // ends as quietly as on a hung-up terminal.
    saved_io_handler_ = XSetIOErrorHandler([](Display*) { return 0; });
    XSetIOErrorExitHandler(
        display_, [](Display*, void* lost) { *static_cast<bool*>(lost) = true; }, &lost_);
  }
  ~X11Link() override { XSetIOErrorHandler(saved_io_handler_); }
  X11Link(const X11Link&) = delete;
  X11Link& operator=(const X11Link&) = delete;

  int fd() const override { return ConnectionNumber(display_); }
  void flush() override {
    if (!lost_) XFlush(display_);
  }
  void bell() override {
    if (lost_) return;
    XBell(display_, 0);
    XFlush(display_);
  }
  std::optional<double> xft_dpi() const override {
    const char* resources = XResourceManagerString(display_);
    return resources != nullptr ? font_size::xft_dpi(resources) : std::nullopt;
  }

 private:
  Display* display_;
  XIOErrorHandler saved_io_handler_ = nullptr;
};

// Wayland. The compositor scales windows itself, and there is no bell.
class WaylandLink final : public DisplayLink {
 public:
  explicit WaylandLink(wl_display* display) : display_(display) {}

  int fd() const override { return wl_display_get_fd(display_); }
  void flush() override {
    if (!lost_) wl_display_flush(display_);
  }
  bool holds_unread_events() const override { return false; }

 private:
  // A compositor that closed the connection leaves it readable for ever, and the
  // toolkit, which finds nothing to read, would be woken again and again.
  bool broken() const override { return wl_display_get_error(display_) != 0; }

  wl_display* display_;
};

}  // namespace

std::unique_ptr<DisplayLink> DisplayLink::of(SDL_Window* window, std::string& why_not) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) {
    why_not = std::string("the window system gives no details: ") + SDL_GetError();
    return nullptr;
  }
  switch (info.subsystem) {
    case SDL_SYSWM_X11:
      return std::make_unique<X11Link>(info.info.x11.display);
    case SDL_SYSWM_WAYLAND:
      return std::make_unique<WaylandLink>(info.info.wl.display);
    default:
      why_not = "the window is on a display that is neither X11 nor Wayland";
      return nullptr;
  }
}

}  // namespace console::window
