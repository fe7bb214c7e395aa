#include "painter.hpp"

#include <utility>

#include "console/cp1252.hpp"

namespace console::terminal {

Painter::Painter(bool utf8, DrawingStrings strings)
    : glyphs_(make_glyphs(utf8)),
      picture_(std::move(strings), glyphs_, terminal_keys::kInactiveHint) {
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
  // The upper half converted at once; the first byte of each character says its length.
  char upper[128];
  for (int i = 0; i < 128; ++i) upper[i] = static_cast<char>(0x80 + i);
  char converted[sizeof upper * cp1252::kMaxUtf8PerByte];
  cp1252::to_utf8(std::string_view(upper, sizeof upper), converted);
  const char* next = converted;

  const std::string_view stand_in = utf8 ? "\uFFFD" : "?";
  TerminalPicture::Glyphs glyphs;
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    std::string_view looks(&byte, 1);
    if (b >= 0x80) {
      looks = std::string_view(next, static_cast<unsigned char>(*next) < 0xE0 ? 2 : 3);
      next += looks.size();
    }
    if (!cp1252::glyph(static_cast<unsigned char>(b)) || (b >= 0x80 && !utf8)) looks = stand_in;
    TerminalPicture::Glyph& g = glyphs[b];
    g.size = static_cast<unsigned char>(looks.copy(g.bytes, sizeof g.bytes));
  }
  return glyphs;
}

}  // namespace console::terminal
