/*
 * Converts between UTF-8 and UTF-16 one character at a time, putting U+FFFD for what is malformed
 * and going on. No state is kept between calls, so the caller must carry an unused tail over
 * itself.
 */
#include "wide_text.hpp"

#include "console/utf8.hpp"

namespace console::windows {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool high_surrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool low_surrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Whether `rest`, too short for the sequence its first byte begins, could still become
// one: every byte after the first a continuation byte.
bool unfinished(std::string_view rest) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  // 0xC0 and 0xC1 could only begin overlong forms, so they count as complete at one byte, like a
  // stray continuation byte.
  const std::size_t wanted = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
  if (rest.size() >= wanted) return false;
  for (std::size_t i = 1; i < rest.size(); ++i) {
    if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) return false;
  }
  return wanted > 1;
}

}  // namespace

void append_utf16(std::wstring& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<wchar_t>(c);
    return;
  }
  // U+1F600 leaves 0xF600 here: its top ten bits give 0xD83D, its low ten 0xDE00.
  c -= 0x10000;
  out += static_cast<wchar_t>(0xD800 + (c >> 10));
  out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
}

std::wstring utf16_from_utf8(std::string_view bytes, std::size_t& used) {
  std::wstring out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    char32_t c = 0;
    std::size_t len = utf8::decode(rest, c);
    if (len == 0) {
      if (unfinished(rest)) break;
      c = kReplacement;
      // Only one byte is skipped, so a valid character right after the bad byte is still decoded.
      len = 1;
    }
    append_utf16(out, c);
    at += len;
  }
  used = at;
  return out;
}

char32_t first_character(std::wstring_view text, std::size_t& units) {
  // `text` must hold at least one unit; the loop in utf8_from_utf16 ensures it.
  const char32_t u = text[0];
  units = 1;
  if (high_surrogate(u) && text.size() > 1 && low_surrogate(text[1])) {
    units = 2;
    return 0x10000 + ((u - 0xD800) << 10) + (static_cast<char32_t>(text[1]) - 0xDC00);
  }
  return high_surrogate(u) || low_surrogate(u) ? kReplacement : u;
}

std::string utf8_from_utf16(std::wstring_view text) {
  std::string out;
  while (!text.empty()) {
    std::size_t units = 0;
    utf8::append(out, first_character(text, units));
    text.remove_prefix(units);
  }
  return out;
}

}  // namespace console::windows
