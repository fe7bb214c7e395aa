/*
 * Escapes byte by byte, so a two-byte UTF-8 letter comes out as two escapes.
 */
#include "printable.hpp"

#include <cstdio>

namespace app {

std::string printable(std::string_view text, std::string_view escaped_too) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || escaped_too.find(c) != std::string_view::npos) {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      // Room for four characters and the terminating zero: byte 0x1B gives \x1B.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    }
  }
  return out;
}

}  // namespace app
