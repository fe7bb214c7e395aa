#include "window_session.hpp"

#include <cstring>

#include "desktop_identity.hpp"
#include "font_size.hpp"
#include "video_start.hpp"

namespace console::window {
namespace {

// The least the window may be shrunk to, in cells.
constexpr int kLeastRows = 3;
constexpr int kLeastCols = 10;

}  // namespace

std::unique_ptr<WindowSession> WindowSession::open(const std::string& title, std::string& why_not,
                                                   bool& ended) {
  std::unique_ptr<WindowSession> session(new WindowSession());
  const bool started = session->start(title, why_not);
  ended = session->ended_early_;
  if (!started) return nullptr;
  return session;
}

bool WindowSession::start(const std::string& title, std::string& why_not) {
  if (!signals_.ok()) {
    why_not = "no pipe for the signals";
    return false;
  }
  // The program takes SIGINT and SIGTERM itself (see window_signals.hpp); closing the
  // window is the game's to decide; a console does not keep the screen saver away; and
  // the desktop's compositor stays on for an ordinary window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  name_windows_after_the_desktop_entry();
  const VideoStart video = start_video(signals_, why_not);
  ended_early_ = video == VideoStart::ended;
  if (video != VideoStart::started) return false;
  sdl_started_ = true;
  // On X11 the surface goes to the server as it is, a shared-memory image; the
  // toolkit's other way there starts a whole OpenGL driver, threads and all, for a
  // screen of text. Wayland has only that other way.
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (TTF_Init() != 0) {
    why_not = std::string("the font library cannot start: ") + TTF_GetError();
    return false;
  }
  ttf_started_ = true;
  const std::optional<std::string> font_path = find_font(why_not);
  if (!font_path) return false;

  // The window is made at the size of the usual font, and hidden until it has the size
  // of the desktop's scale, which the display tells only once there is a window. Most
  // desktops are not scaled, and the window then never changes its size.
  font_ = Font::open(*font_path, font_size::kUsual, why_not);
  if (!font_) return false;
  const PixelSize size = window_size_for(Screen::kRows, Screen::kCols, font_->cell());
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                             size.w, size.h, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    why_not = std::string("the window system refuses a window: ") + SDL_GetError();
    return false;
  }
  show_icon(window_);
  display_ = DisplayLink::of(window_, why_not);
  if (!display_) return false;
  usual_pixels_ = font_size::for_dpi(display_->xft_dpi());
  if (!font_->resize(usual_pixels_)) {
    why_not = "the font cannot be drawn at " + std::to_string(usual_pixels_) + " pixels";
    return false;
  }
  fit_window(Screen::kRows, Screen::kCols);
  // The toolkit placed the window centred at the size it was made with; at the size it
  // has now, so that a window grown for a scaled desktop still lies on the screen.
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  SDL_ShowWindow(window_);
  // On Wayland the toolkit tells the compositor the bounds of the window's size only
  // for a window that is shown: those given before are kept but never sent.
  int w = 0;
  int h = 0;
  SDL_GetWindowMinimumSize(window_, &w, &h);
  SDL_SetWindowMinimumSize(window_, w, h);
  SDL_GetWindowMaximumSize(window_, &w, &h);
  SDL_SetWindowMaximumSize(window_, w, h);
  SDL_StartTextInput();
  if (surface() == nullptr) {
    why_not = std::string("the window has nothing to draw into: ") + SDL_GetError();
    return false;
  }
  return true;
}

WindowSession::~WindowSession() {
  font_.reset();
  if (ttf_started_) TTF_Quit();
  // Once the display has gone, the toolkit is left as it is: taking it down would
  // speak to the server again, on connections of its own that the link does not guard,
  // where Xlib would end the process with a status of its own.
  if (display_ && display_->lost()) return;
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (sdl_started_) SDL_Quit();
  // Last: closing the display on a server that has gone still meets our quiet handlers.
  display_.reset();
}

SDL_Surface* WindowSession::surface() { return SDL_GetWindowSurface(window_); }

void WindowSession::show(const std::vector<SDL_Rect>& changed) {
  if (changed.empty() || gone()) return;
  SDL_UpdateWindowSurfaceRects(window_, changed.data(), static_cast<int>(changed.size()));
}

Layout WindowSession::layout() const {
  int w = 0;
  int h = 0;
  if (SDL_Surface* s = SDL_GetWindowSurface(window_)) {
    w = s->w;
    h = s->h;
  } else {
    SDL_GetWindowSize(window_, &w, &h);
  }
  return lay_out(w, h, font_->cell());
}

void WindowSession::set_font_pixels(int pixels) {
  const Layout before = layout();
  if (font_->resize(pixels)) fit_window(before.view_rows, before.view_cols);
}

void WindowSession::set_title(const std::string& title) {
  SDL_SetWindowTitle(window_, title.c_str());
}

// The window no larger than the screen, and of the size that shows `rows` x `cols`.
void WindowSession::fit_window(int rows, int cols) {
  const CellSize cell = font_->cell();
  const PixelSize least = window_size_for(kLeastRows, kLeastCols, cell);
  const PixelSize most = window_size_for(Screen::kRows, Screen::kCols, cell);
  const PixelSize size = window_size_for(rows, cols, cell);
  SDL_SetWindowMinimumSize(window_, least.w, least.h);
  SDL_SetWindowMaximumSize(window_, most.w, most.h);
  // Asking for the size the window has would make the toolkit wait for a change that
  // never comes.
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w != size.w || h != size.h) SDL_SetWindowSize(window_, size.w, size.h);
}

}  // namespace console::window
