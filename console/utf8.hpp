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
