#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// The game's texts and the screen's cells are Windows-1252 bytes: one byte, one cell.
// Terminals and pipes speak Unicode, so every byte crosses this table on its way out
// and every typed character on its way in.
namespace console::cp1252 {

namespace detail {
// 0x80..0x9F; the rest of the code page is Latin-1, byte for code point.
inline constexpr char32_t kUndefined = 0;
inline constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC,     kUndefined, 0x201A, 0x0192, 0x201E, 0x2026,     0x2020, 0x2021,
    0x02C6,     0x2030,     0x0160, 0x2039, 0x0152, kUndefined, 0x017D, kUndefined,
    kUndefined, 0x2018,     0x2019, 0x201C, 0x201D, 0x2022,     0x2013, 0x2014,
    0x02DC,     0x2122,     0x0161, 0x203A, 0x0153, kUndefined, 0x017E, 0x0178,
};
}  // namespace detail

// The Unicode character a byte stands for, or nullopt for the five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D). constexpr, as is
// glyph(), so that tables made from them are worked out when the program is built.
constexpr std::optional<char32_t> to_unicode(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const char32_t c = detail::kHighControls[byte - 0x80];
  if (c == detail::kUndefined) return std::nullopt;
  return c;
}

// The byte for a Unicode character, or nullopt when Windows-1252 has no such
// character. The C1 controls U+0080..U+009F have no byte: they are not characters.
std::optional<unsigned char> from_unicode(char32_t c);

// What a cell holding `byte` shows: its character, or nullopt where a stand-in is
// drawn instead. The controls (below 32, and 127) would act rather than show, and the
// five undefined bytes stand for nothing.
constexpr std::optional<char32_t> glyph(unsigned char byte) {
  if (byte < 32 || byte == 127) return std::nullopt;
  return to_unicode(byte);
}

// The most bytes of UTF-8 that one byte becomes.
constexpr std::size_t kMaxUtf8PerByte = 3;

// A whole text in UTF-8, written to `out`, which has room for kMaxUtf8PerByte bytes
// for each byte of it; the undefined bytes become U+FFFD. Returns the bytes written.
// Runs of ASCII are copied as they stand, eight bytes at a time.
std::size_t to_utf8(std::string_view bytes, char* out);

}  // namespace console::cp1252
