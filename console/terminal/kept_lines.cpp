/*
 * Builds the text row by row: trims a copy of the row, then turns each CP1252 byte left into a
 * code point or '?'.
 */
#include "kept_lines.hpp"

#include "console/cp1252.hpp"
#include "console/utf8.hpp"

namespace console::terminal {

std::string kept_lines(const Screen& screen, bool utf8) {
  std::string out;
  for (int r = 0; r <= screen.cursor().row; ++r) {
    std::string row = screen.row(r);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    for (char byte : row) {
      const std::optional<char32_t> c = cp1252::glyph(static_cast<unsigned char>(byte));
      // Byte 0xE9 (é) is kept with `utf8` and becomes '?' without it.
      if (!c || (*c >= 0x80 && !utf8)) {
        out += '?';
      } else {
        utf8::append(out, *c);
      }
    }
    // A row trimmed to nothing still gets its line end, so blank rows keep their place.
    out += "\r\n";
  }
  return out;
}

}  // namespace console::terminal
