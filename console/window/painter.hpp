#pragma once

#include <optional>
#include <vector>

#include "console/screen.hpp"
#include "font.hpp"
#include "layout.hpp"
#include "sdl.hpp"

namespace console::window {

// Puts the screen model into the window's surface and shows what changed: the rows the
// model reports, the cursor's cell, the scroll bars, and everything after a change of
// size, font or view.
class Painter {
 public:
  struct Look {
    bool cursor_shown = false;  // the text cursor, while the console waits
    bool cursor_lit = false;    // which half of its blink
  };

  // Draws into `target` and returns the parts of it that changed, for the window to
  // show; a null surface draws nothing.
  std::vector<SDL_Rect> draw(SDL_Surface* target, Screen& model, Font& font, const Layout& layout,
                             Look look);
  // The next draw paints everything anew.
  void touch_all() { whole_ = true; }

 private:
  void cell(SDL_Surface* target, const Screen& model, Font& font, Screen::Position at);
  // Where the cell at `at` of the screen is in the window.
  SDL_Rect cell_rect(Screen::Position at) const;
  void bars(SDL_Surface* target, const Screen& model, const Layout& layout);

  bool whole_ = true;
  SDL_Surface* target_ = nullptr;
  Screen::Position origin_{};
  std::optional<Screen::Position> cursor_drawn_;
  CellSize cell_size_{};
  std::vector<SDL_Rect> changed_;
};

}  // namespace console::window
