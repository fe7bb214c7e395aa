#include "terminal_title.hpp"

#include "cp1252.hpp"

namespace console::terminal_title {
namespace {

constexpr char kStandIn = '?';

// The length of a valid UTF-8 sequence at the start of `s`, with the character it
// stands for; 0 when the first byte begins none. Overlong forms, surrogates and
// values past U+10FFFF are not valid.
std::size_t decode(std::string_view s, char32_t& c) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  std::size_t len = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    c = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2, min = 0x80, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3, min = 0x800, c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4, min = 0x10000, c = lead & 0x07;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return len;
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string sanitize(std::string_view path) {
  std::string out;
  std::size_t chars = 0;
  while (!path.empty() && chars < kMaxChars) {
    char32_t c = 0;
    std::size_t len = decode(path, c);
    if (len == 0 || is_control(c)) {
      out += kStandIn;
      // A broken sequence costs one stand-in for its first byte; the bytes after it are
      // looked at afresh.
      len = len == 0 ? 1 : len;
    } else {
      cp1252::append_utf8(out, c);
    }
    path.remove_prefix(len);
    ++chars;
  }
  return out;
}

std::string inactive(std::string_view sanitized) {
  return "(Inactive " + std::string(sanitized) + ")";
}

std::string set_sequence(std::string_view text) { return "\x1b]2;" + std::string(text) + "\a"; }

}  // namespace console::terminal_title
