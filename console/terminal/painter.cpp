#include "painter.hpp"

#include <cwchar>
#include <utility>

#include "console/cp1252.hpp"
#include "console/utf8.hpp"

namespace console::terminal {

Painter::Painter(bool utf8, DrawingStrings strings)
    : glyphs_(make_glyphs(utf8)), picture_(std::move(strings), glyphs_, kInactiveHint) {}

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
// character, and nothing that would take other than one column: those get a stand-in.
TerminalPicture::Glyphs Painter::make_glyphs(bool utf8) {
  TerminalPicture::Glyphs glyphs;
  const char32_t stand_in = utf8 ? U'\uFFFD' : U'?';
  for (int b = 0; b < 256; ++b) {
    char32_t u = cp1252::glyph(static_cast<unsigned char>(b)).value_or(stand_in);
    if (u >= 0x80 && (!utf8 || wcwidth(static_cast<wchar_t>(u)) != 1)) u = stand_in;
    std::string text;
    utf8::append(text, u);
    TerminalPicture::Glyph& g = glyphs[b];
    g.size = static_cast<unsigned char>(text.copy(g.bytes, sizeof g.bytes));
  }
  return glyphs;
}

}  // namespace console::terminal
