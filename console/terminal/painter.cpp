#include "painter.hpp"

#include <utility>

#include "console/cp1252.hpp"

namespace console::terminal {

Painter::Painter(bool utf8, DrawingStrings strings)
    : glyphs_(make_glyphs(utf8)), picture_(std::move(strings), glyphs_, kInactiveHint) {
  // Room for a whole screen drawn anew, as the first update is, in one allocation.
  bytes_.reserve(4096);
}

std::string_view Painter::draw(Screen& model, Look look, int lines, int cols) {
  bytes_.clear();
  const Screen::Rows changed = model.take_changed_rows();
  picture_.draw(
      bytes_, model, changed,
      {.lines = lines, .cols = cols, .cursor_shown = look.cursor_shown, .inactive = look.inactive},
      model.take_bells());
  return bytes_;
}

// What each byte looks like in a cell. Nothing reaches the terminal as a control
// character: those get a stand-in, as does all past ASCII on a terminal that takes
// ASCII alone. Every character of the table is one column wide (none is wide or
// combining), and so is the stand-in.
TerminalPicture::Glyphs Painter::make_glyphs(bool utf8) {
  TerminalPicture::Glyphs glyphs;
  const std::string_view stand_in = utf8 ? "\uFFFD" : "?";
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    TerminalPicture::Glyph& g = glyphs[b];
    if (!cp1252::glyph(static_cast<unsigned char>(b)) || (b >= 0x80 && !utf8)) {
      g.size = static_cast<unsigned char>(stand_in.copy(g.bytes, sizeof g.bytes));
    } else if (b < 0x80) {
      g.bytes[0] = byte;
      g.size = 1;
    } else {
      g.size = static_cast<unsigned char>(cp1252::to_utf8(std::string_view(&byte, 1), g.bytes));
    }
  }
  return glyphs;
}

}  // namespace console::terminal
