#pragma once

#include <string>
#include <string_view>

#include "console/screen.hpp"
#include "drawing_strings.hpp"
#include "terminal_keys.hpp"
#include "terminal_picture.hpp"

namespace console::terminal {

// Puts the screen model on the terminal: what each cell's byte looks like there, and
// the picture of what the terminal shows, which works out the bytes of each update.
class Painter {
 public:
  // `utf8`: the terminal takes UTF-8; otherwise ASCII only.
  Painter(bool utf8, DrawingStrings strings);

  struct Look {
    bool cursor_shown = false;  // the text cursor, once the update is done
    bool inactive = false;      // the hint, once the game is over
  };
  // The bytes that bring a terminal of `lines` x `cols` up to date with the model: the
  // cells that changed since the last draw, the view, the cursor, and the bells. Empty
  // when nothing changed. Valid until the next call.
  std::string_view draw(Screen& model, Look look, int lines, int cols);
  // What the terminal shows is not known any more: everything is sent anew on the next
  // draw.
  void touch_all() { picture_.forget(); }
  // The terminal has been taken anew, its text cursor hidden: everything is sent anew.
  void taken() { picture_.taken(); }

 private:
  static TerminalPicture::Glyphs make_glyphs(bool utf8);

  TerminalPicture::Glyphs glyphs_;
  TerminalPicture picture_;
  std::string bytes_;
};

}  // namespace console::terminal
