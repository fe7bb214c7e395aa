#include "window_session.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "font_file.hpp"
#include "font_size.hpp"
#include "x_display_probe.hpp"

namespace console::window {
namespace {

// The least the window may be shrunk to, in cells.
constexpr int kLeastRows = 3;
constexpr int kLeastCols = 10;

constexpr const char* kStoppedWhileOpening =
    "gamberi: the display stopped answering while the window was opening\n";

}  // namespace

std::unique_ptr<WindowSession> WindowSession::open(const std::string& title,
                                                   SetupProblem& problem) {
  std::unique_ptr<WindowSession> session(new WindowSession());
  if (auto failed = session->start(title)) {
    problem = std::move(*failed);
    return nullptr;
  }
  return session;
}

std::optional<SetupProblem> WindowSession::start(const std::string& title) {
  ExitDeadlines::set_ending(255, kStoppedWhileOpening);
  if (!deadlines_.ok()) return SetupProblem(SetupFailure::no_timers);
  if (!signals_.ok()) return SetupProblem(SetupFailure::no_signal_pipe);
  bool x11_alone = false;
  if (auto problem = check_x_display(x11_alone)) return problem;
  // Found and read before the toolkit starts: nothing of it has to wait for the search.
  std::variant<FontFile, SetupProblem> font_file = load_font_file();
  if (auto* problem = std::get_if<SetupProblem>(&font_file)) return std::move(*problem);

  const ExitDeadlines::DisplayCall call;
  if (auto problem = toolkit_.start()) {
    // The display answered the probe a moment ago, and has gone since.
    if (x11_alone && problem->cause == SetupFailure::toolkit_refused) {
      return SetupProblem(SetupFailure::display_unreachable, std::getenv("DISPLAY"));
    }
    return problem;
  }
  if (auto problem = DisplayLink::check_driver(toolkit_.driver())) return problem;

  // The window is made at the size of the usual font, and hidden until it has the size
  // of the desktop's scale, which the display tells only once there is a window. Most
  // desktops are not scaled, and the window then never changes its size.
  SetupProblem problem{};
  font_ = Font::open(std::move(std::get<FontFile>(font_file)), font_size::kUsual, problem);
  if (!font_) return problem;
  if (auto problem = make_window(title)) return problem;
  const XVisualChoice visual = display_->surface_visual();
  if (visual.kind == XVisualChoice::Kind::other) {
    // Made anew in a visual whose pixels the surface can be drawn in.
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", visual.visual);
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, id);
    display_.reset();
    window_.reset();
    if (auto problem = make_window(title)) return problem;
  }
  // On X11 the surface goes to the server as it is, a shared-memory image; the
  // toolkit's other way there starts a whole OpenGL driver, threads and all, for a
  // screen of text. Wayland has only that other way, and so has an X screen with no
  // visual the surface can be drawn in: the toolkit may then serve it that way.
  if (std::strcmp(toolkit_.driver(), "x11") == 0 && visual.kind != XVisualChoice::Kind::none) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  SDL_Rect room{};
  const int screen = SDL_GetWindowDisplayIndex(window_.get());
  if (screen >= 0 && SDL_GetDisplayUsableBounds(screen, &room) == 0 && room.w > 0 && room.h > 0) {
    room_ = {room.w, room.h};
  }
  usual_pixels_ = fitting(font_size::for_dpi(display_->xft_dpi()));
  if (!font_->resize(usual_pixels_)) {
    return SetupProblem(SetupFailure::font_size, std::to_string(usual_pixels_));
  }
  fit_window(Screen::kRows, Screen::kCols);
  SDL_ShowWindow(window_.get());
  SDL_StartTextInput();
  if (surface() == nullptr) {
    if (visual.kind == XVisualChoice::Kind::none) {
      return SetupProblem(SetupFailure::depth_not_served, std::to_string(visual.depth));
    }
    return SetupProblem(SetupFailure::no_surface, SDL_GetError());
  }
  ExitDeadlines::opened();
  ExitDeadlines::set_ending(255);
  return std::nullopt;
}

std::optional<SetupProblem> WindowSession::make_window(const std::string& title) {
  const PixelSize size = window_size_for(Screen::kRows, Screen::kCols, font_->cell());
  window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 size.w, size.h, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE));
  if (!window_) return SetupProblem(SetupFailure::window_refused, SDL_GetError());
  SetupProblem problem{};
  display_ = DisplayLink::of(window_.get(), problem);
  if (!display_) return problem;
  return std::nullopt;
}

WindowSession::~WindowSession() {
  const ExitDeadlines::DisplayCall call;
  // Once the display has gone, the toolkit is left as it is: taking it down would
  // speak to the server again, on connections of its own that the link does not guard.
  if (display_ && display_->lost()) {
    [[maybe_unused]] SDL_Window* left = window_.release();
    toolkit_.abandon();
  }
  window_.reset();
  font_.reset();
  toolkit_.stop();
}

SDL_Surface* WindowSession::surface() {
  const ExitDeadlines::DisplayCall call;
  const PixelSize most = window_size_for(Screen::kRows, Screen::kCols, font_->cell());
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  if (w > most.w || h > most.h) {
    // Where no window manager holds the window to its largest size, another program
    // can give it any size at all.
    const PixelSize back{std::min(w, most.w), std::min(h, most.h)};
    wanted_.asked(back);
    SDL_SetWindowSize(window_.get(), back.w, back.h);
    SDL_GetWindowSize(window_.get(), &w, &h);
    if (w > most.w || h > most.h) return nullptr;
  }
  return SDL_GetWindowSurface(window_.get());
}

void WindowSession::show(const std::vector<SDL_Rect>& changed) {
  if (changed.empty() || gone()) return;
  const ExitDeadlines::DisplayCall call;
  SDL_UpdateWindowSurfaceRects(window_.get(), changed.data(), static_cast<int>(changed.size()));
}

Layout WindowSession::layout() {
  const ExitDeadlines::DisplayCall call;
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  const Layout of_window = lay_out(w, h, font_->cell());
  wanted_.seen({w, h}, {of_window.view_rows, of_window.view_cols});
  // The surface, which the toolkit makes anew for a new size only when it is asked for
  // it, is what there is to draw into.
  if (SDL_Surface* s = SDL_GetWindowSurface(window_.get()))
    return lay_out(s->w, s->h, font_->cell());
  return of_window;
}

void WindowSession::set_font_pixels(int pixels) {
  const ExitDeadlines::DisplayCall call;
  const WantedCells::Cells cells = wanted_.wanted();
  if (font_->resize(fitting(pixels))) fit_window(cells.rows, cells.cols);
}

// Sizes are tried from the one asked for down, which most often fits at once.
int WindowSession::fitting(int pixels) {
  while (pixels > font_size::kSmallest &&
         !font_->fits(pixels, room_, Screen::kRows, Screen::kCols)) {
    --pixels;
  }
  return pixels;
}

void WindowSession::usual_size() {
  wanted_.want({Screen::kRows, Screen::kCols});
  set_font_pixels(usual_pixels_);
}

void WindowSession::set_title(const std::string& title) {
  const ExitDeadlines::DisplayCall call;
  SDL_SetWindowTitle(window_.get(), title.c_str());
}

// The window no larger than the screen, and of the size that shows `rows` x `cols`.
void WindowSession::fit_window(int rows, int cols) {
  const CellSize cell = font_->cell();
  const PixelSize least = window_size_for(kLeastRows, kLeastCols, cell);
  const PixelSize most = window_size_for(Screen::kRows, Screen::kCols, cell);
  const PixelSize size = window_size_for(rows, cols, cell);
  SDL_SetWindowMinimumSize(window_.get(), least.w, least.h);
  SDL_SetWindowMaximumSize(window_.get(), most.w, most.h);
  // Asking for the size the window has would make the toolkit wait for a change that
  // never comes.
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  if (w == size.w && h == size.h) return;
  wanted_.asked(size);
  SDL_SetWindowSize(window_.get(), size.w, size.h);
}

}  // namespace console::window
