#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display_link.hpp"
#include "event_wait.hpp"
#include "font.hpp"
#include "font_size.hpp"
#include "layout.hpp"
#include "sdl.hpp"
#include "window_signals.hpp"

namespace console::window {

// The window taken for the game: the toolkit and its font library started, the
// signal watch, the font at the desktop's scale, the window itself at the screen's
// size, and the link to its display. All of it goes again, in reverse order, when this
// goes. One session at a time per process: the toolkit and the signal handlers serve one.
class WindowSession {
 public:
  // Null, with the cause in `why_not`, when no window can be had; null with `ended`
  // when a signal ended the game while the window was being opened.
  static std::unique_ptr<WindowSession> open(const std::string& title, std::string& why_not,
                                             bool& ended);
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  // The surface to draw into: the toolkit makes a new one after a change of size.
  SDL_Surface* surface();
  // Shows the parts of the surface that changed.
  void show(const std::vector<SDL_Rect>& changed);
  Layout layout() const;

  Font& font() { return *font_; }
  DisplayLink& display() { return *display_; }
  Woke next_event(SDL_Event& event, int timeout_ms) {
    return wait_for_event(*display_, signals_, event, timeout_ms);
  }
  void forget_interrupt() { signals_.forget_interrupt(); }
  // Whether the toolkit's queue holds events, which the next wait returns at once.
  bool events_queued() const {
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
  }

  // The font at another size: the window takes the size that shows as many cells as it
  // shows now; as it was where the font cannot have that size.
  void set_font_pixels(int pixels);
  // The size at the desktop's scale.
  int usual_font_pixels() const { return usual_pixels_; }
  void set_title(const std::string& title);

  // Whether the display has gone, or a signal has ended the game.
  bool gone() const { return display_->lost() || signals_.ended(); }

 private:
  WindowSession() = default;
  bool start(const std::string& title, std::string& why_not);
  void fit_window(int rows, int cols);

  SignalWatch signals_;
  bool ended_early_ = false;
  bool sdl_started_ = false;
  bool ttf_started_ = false;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<DisplayLink> display_;
  std::unique_ptr<Font> font_;
  int usual_pixels_ = font_size::kUsual;
};

}  // namespace console::window
