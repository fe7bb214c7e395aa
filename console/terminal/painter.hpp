#pragma once

#include <array>
#include <string_view>

#include "console/screen.hpp"
#include "curses.hpp"

namespace console::terminal {

// Puts the screen model on the terminal through curses: the cells into a pad, the
// part of it that the view shows, the inactive hint, the text cursor. curses sends
// only what changed.
//
// Once the game is over the hint says how to close the console, always in view: on the
// row below the screen where the terminal has one, otherwise over the bottom row of the
// view, in reverse video.
class Painter {
 public:
  static constexpr std::string_view kInactiveHint = "Premere INVIO, Esc o q per chiudere";

  // Needs curses running; ok() is false when curses could not make its windows.
  explicit Painter(bool utf8);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  bool ok() const { return pad_ != nullptr && hint_below_ != nullptr && hint_over_ != nullptr; }

  struct Look {
    bool cursor_shown = false;  // the text cursor, while a read waits
    bool inactive = false;      // the hint, once the game is over
  };
  // Brings the terminal up to date with the model: the rows that changed since the
  // last draw, the view, the cursor, and the bells.
  void draw(Screen& model, Look look);
  // After a change of size, everything is sent anew on the next draw.
  void touch_all();
  // The text cursor off, without drawing.
  void hide_cursor();

 private:
  void make_glyphs(bool utf8);

  WINDOW* pad_ = nullptr;
  WINDOW* hint_below_ = nullptr;  // the hint as it stands on a row of its own
  WINDOW* hint_over_ = nullptr;   // the hint over a row of the view: a whole row
  std::array<cchar_t, 256> glyphs_{};
  bool cursor_visible_ = false;
};

}  // namespace console::terminal
