#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// The game's texts and the screen's cells are Windows-1252 bytes: one byte, one cell.
// Terminals and pipes speak Unicode, so every byte crosses this table on its way out
// and every typed character on its way in.
namespace console::cp1252 {

// The Unicode character a byte stands for, or nullopt for the five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
std::optional<char32_t> to_unicode(unsigned char byte);

// The byte for a Unicode character, or nullopt when Windows-1252 has no such
// character. The C1 controls U+0080..U+009F have no byte: they are not characters.
std::optional<unsigned char> from_unicode(char32_t c);

// What a cell holding `byte` shows: its character, or nullopt where a stand-in is
// drawn instead. The controls (below 32, and 127) would act rather than show, and the
// five undefined bytes stand for nothing.
std::optional<char32_t> glyph(unsigned char byte);

// The most bytes of UTF-8 that one byte becomes.
constexpr std::size_t kMaxUtf8PerByte = 3;

// A whole text in UTF-8, written to `out`, which has room for kMaxUtf8PerByte bytes
// for each byte of it; the undefined bytes become U+FFFD. Returns the bytes written.
// Runs of ASCII are copied as they stand, eight bytes at a time.
std::size_t to_utf8(std::string_view bytes, char* out);

}  // namespace console::cp1252
