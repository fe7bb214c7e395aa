#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display_link.hpp"
#include "event_wait.hpp"
#include "exit_deadlines.hpp"
#include "font.hpp"
#include "font_size.hpp"
#include "layout.hpp"
#include "sdl.hpp"
#include "setup_problem.hpp"
#include "toolkit.hpp"
#include "wanted_cells.hpp"
#include "window_signals.hpp"
#include "x_error_handlers.hpp"

namespace console::window {

// The window taken for the game: the deadlines, the signal watch and the X error
// handlers, the toolkit and its font library started, the font at the desktop's scale,
// the window itself at the screen's size, and the link to its display. Each is held by
// an object of its own, and all of it goes again, in reverse order, when this goes.
// One session at a time per process: the toolkit and the handlers serve one.
class WindowSession {
 public:
  // Null, with the cause in `problem`, when no window can be had.
  static std::unique_ptr<WindowSession> open(const std::string& title, SetupProblem& problem);
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  // The surface to draw into: the toolkit makes a new one after a change of size. None
  // while the window is larger than the whole screen's cells, which it is asked not to
  // be again: the toolkit's surface is as large as the window, however large that is.
  SDL_Surface* surface();
  // Shows the parts of the surface that changed.
  void show(const std::vector<SDL_Rect>& changed);
  // Where things go in the window as it is now; a size that the window was not asked
  // for is the player's, who then wants as many cells as it shows.
  Layout layout();

  Font& font() { return *font_; }
  DisplayLink& display() { return *display_; }
  Woke next_event(SDL_Event& event, int timeout_ms) {
    return wait_for_event(*display_, signals_, event, timeout_ms);
  }
  void forget_interrupt() { signals_.forget_interrupt(); }
  // The status the process ends with should the display hold it past a deadline.
  void end_with(int status) { ExitDeadlines::set_ending(status); }

  // The font at another size, at most the largest that the display has room for: the
  // window takes the size that shows as many cells as the player wants; as it was
  // where the font cannot have that size.
  void set_font_pixels(int pixels);
  // The font at the desktop's scale, and the whole screen.
  void usual_size();
  void set_title(const std::string& title);

  // Whether the display has gone, or a signal has ended the game.
  bool gone() const { return display_->lost() || signals_.ended(); }

 private:
  WindowSession() = default;
  std::optional<SetupProblem> start(const std::string& title);
  // The window, hidden, at the size of the whole screen's cells, and its display's link.
  std::optional<SetupProblem> make_window(const std::string& title);
  // The largest size of the font, up to `pixels`, whose whole screen of cells fits on
  // the display the window is on.
  int fitting(int pixels);
  void fit_window(int rows, int cols);

  ExitDeadlines deadlines_;
  SignalWatch signals_;
  XErrorHandlers x_errors_;
  std::unique_ptr<DisplayLink> display_;
  Toolkit toolkit_;
  std::unique_ptr<Font> font_;
  std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> window_{nullptr, SDL_DestroyWindow};
  int usual_pixels_ = font_size::kUsual;
  PixelSize room_{1 << 15, 1 << 15};  // the display's room for windows
  WantedCells wanted_{{Screen::kRows, Screen::kCols}};
};

}  // namespace console::window
