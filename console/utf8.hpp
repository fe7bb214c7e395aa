#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8, the encoding of terminals, pipes, paths and the window's text input. Valid
// means what the standard says: no overlong forms, no surrogates, nothing past
// U+10FFFF, and no byte that begins nothing (0xC0, 0xC1, 0xF5..0xFF) or a continuation
// byte out of place.
namespace console::utf8 {

// Writes the UTF-8 of `c` (at most U+10FFFF) into `out`, which has room for four
// bytes, and returns how many it wrote.
constexpr std::size_t encode(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

void append(std::string& out, char32_t c);

// The length of the valid sequence at the front of `s`, with the character it stands
// for in `c`; 0 when none begins there (a broken or unfinished sequence).
std::size_t decode(std::string_view s, char32_t& c);

// Puts bytes that arrive one at a time back together into characters. A byte that
// cannot go on the sequence begun breaks it: the sequence is dropped and the byte is
// taken afresh, so no byte after a broken one is lost. Invalid sequences come to
// nothing. A sequence not yet complete waits for its next byte however long that takes.
class Decoder {
 public:
  // The character that `byte` completes, if any.
  std::optional<char32_t> feed(unsigned char byte);
  void reset() { needed_ = 0; }
  // Whether a sequence has begun and waits for more bytes.
  bool midway() const { return needed_ > 0; }

 private:
  char32_t value_ = 0;
  char32_t least_ = 0;  // the least value a sequence of its length may stand for
  int needed_ = 0;      // continuation bytes still to come
};

}  // namespace console::utf8
