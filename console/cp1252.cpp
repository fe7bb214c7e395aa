#include "cp1252.hpp"

#include <array>

namespace console::cp1252 {
namespace {

// 0x80..0x9F; the rest of the code page is Latin-1, byte for code point.
constexpr char32_t kUndefined = 0;
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC,     kUndefined, 0x201A, 0x0192, 0x201E, 0x2026,     0x2020, 0x2021,
    0x02C6,     0x2030,     0x0160, 0x2039, 0x0152, kUndefined, 0x017D, kUndefined,
    kUndefined, 0x2018,     0x2019, 0x201C, 0x201D, 0x2022,     0x2013, 0x2014,
    0x02DC,     0x2122,     0x0161, 0x203A, 0x0153, kUndefined, 0x017E, 0x0178,
};

}  // namespace

std::optional<char32_t> to_unicode(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  char32_t c = kHighControls[byte - 0x80];
  if (c == kUndefined) return std::nullopt;
  return c;
}

std::optional<unsigned char> from_unicode(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (unsigned i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] != kUndefined && kHighControls[i] == c) {
      return static_cast<unsigned char>(0x80 + i);
    }
  }
  return std::nullopt;
}

std::optional<char32_t> glyph(unsigned char byte) {
  if (byte < 32 || byte == 127) return std::nullopt;
  return to_unicode(byte);
}

}  // namespace console::cp1252
