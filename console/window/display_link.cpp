/*
 * Finds the display server behind an SDL window and makes the direct calls on its connection.
 * DisplayLink::of asks SDL for the native handles and wraps them in an X11 or Wayland link, which
 * borrows the connection and never closes it. Flushes, the bell and the toolkit's clipboard read
 * run inside an ExitDeadlines::DisplayCall, so a server that stops answering cannot hold the
 * program for good. Once lost_ is set, flushes and the bell do nothing.
 */
#include "display_link.hpp"

#include <SDL2/SDL_syswm.h>
#include <wayland-client-core.h>

#include "exit_deadlines.hpp"
#include "font_size.hpp"
#include "x_clipboard.hpp"
#include "x_error_handlers.hpp"

namespace console::window {
namespace {

// X11, through the toolkit's own Xlib connection.
class X11Link final : public DisplayLink {
 public:
  X11Link(Display* display, Window window) : display_(display), window_(window) {
    // Its errors end the game as a display that has gone; its loss ends the process
    // (x_error_handlers).
    XErrorHandlers::watch(&lost_);
  }
  // The handlers were given the address of lost_, so the watch ends before that flag is destroyed.
  ~X11Link() override { XErrorHandlers::watch(nullptr); }
  X11Link(const X11Link&) = delete;
  X11Link& operator=(const X11Link&) = delete;

  int fd() const override { return ConnectionNumber(display_); }
  void flush() override {
    if (lost_) return;
    const ExitDeadlines::DisplayCall call;
    XFlush(display_);
  }
  void bell() override {
    if (lost_) return;
    const ExitDeadlines::DisplayCall call;
    XBell(display_, 0);
    // XBell only puts the request in Xlib's buffer; without the flush it would sound whenever
    // something else was sent.
    XFlush(display_);
  }
  XVisualChoice surface_visual() const override {
    const ExitDeadlines::DisplayCall call;
    return choose_x_visual(display_, window_);
  }
  ClipboardText clipboard_text() override {
    // An empty text with the outcome whole, the same as an empty clipboard.
    if (lost_) return {};
    return read_x_clipboard(display_, kClipboardAnswerBound);
  }
  std::optional<double> xft_dpi() const override {
    // Xlib keeps this string from when the connection was opened, so there is no wait to bound,
    // and it must not be freed.
    const char* resources = XResourceManagerString(display_);
    return resources != nullptr ? font_size::xft_dpi(resources) : std::nullopt;
  }

 private:
  Display* display_;
  Window window_;
};

// Wayland. The compositor scales windows itself, and there is no bell.
class WaylandLink final : public DisplayLink {
 public:
  explicit WaylandLink(wl_display* display) : display_(display) {}

  int fd() const override { return wl_display_get_fd(display_); }
  void flush() override {
    if (lost_) return;
    const ExitDeadlines::DisplayCall call;
    wl_display_flush(display_);
  }

 private:
  wl_display* display_;
};

}  // namespace

// The outcome stays whole whatever comes back, since SDL's call returns nothing but a string.
ClipboardText DisplayLink::clipboard_text() {
  ClipboardText pasted;
  const ExitDeadlines::DisplayCall call;
  if (char* text = SDL_GetClipboardText()) {
    pasted.text = text;
    SDL_free(text);
  }
  return pasted;
}

std::optional<SetupProblem> DisplayLink::check_driver(std::string_view driver) {
  if (driver == "x11" || driver == "wayland") return std::nullopt;
  if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
    return SetupProblem(SetupFailure::driver_draws_nowhere, std::string(driver));
  }
  return SetupProblem(SetupFailure::driver_not_served, std::string(driver));
}

std::unique_ptr<DisplayLink> DisplayLink::of(SDL_Window* window, SetupProblem& problem) {
  SDL_SysWMinfo info;
  // SDL reads this version to learn which layout of the struct the caller has, so it must be set
  // before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) {
    problem = SetupProblem(SetupFailure::no_window_details, SDL_GetError());
    return nullptr;
  }
  switch (info.subsystem) {
    case SDL_SYSWM_X11:
      return std::make_unique<X11Link>(info.info.x11.display, info.info.x11.window);
    case SDL_SYSWM_WAYLAND:
      return std::make_unique<WaylandLink>(info.info.wl.display);
    default:
      problem = SetupProblem(SetupFailure::driver_not_served, SDL_GetCurrentVideoDriver());
      return nullptr;
  }
}

}  // namespace console::window
