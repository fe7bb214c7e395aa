#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The console API and the system's paths speak UTF-16; the game's cells are
// Windows-1252 bytes, and its streams and titles UTF-8. The conversions between them,
// each through the core's own tables.
namespace console::windows {

// UTF-8 to UTF-16, as much of `bytes` as ends on a whole sequence; a sequence cut off
// at the end is left for the next call, and says so in `used`. A broken sequence
// becomes U+FFFD.
std::wstring utf16_from_utf8(std::string_view bytes, std::size_t& used);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8_from_utf16(std::wstring_view text);

// The character `text` holds at its front, and in `units` how many UTF-16 units it
// takes (1 or 2). An unpaired surrogate is U+FFFD.
char32_t first_character(std::wstring_view text, std::size_t& units);

// A Unicode character as UTF-16, appended.
void append_utf16(std::wstring& out, char32_t c);

}  // namespace console::windows
