#pragma once

// What the key decoder's tests share: bytes and pauses as the terminal sends them, the
// keys they must give, and a table of such cases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal/key_decoder.hpp"

namespace console::terminal_keys {
// Names in failure messages instead of bytes.
inline void PrintTo(const Key& k, std::ostream* os) {
  static const char* const names[] = {"text",         "enter",     "backspace",
                                      "end_of_input", "break_key", "escape"};
  *os << names[static_cast<int>(k.kind)] << "(" << static_cast<int>(k.byte) << ")";
}
}  // namespace console::terminal_keys

namespace key_decoder_cases {

using console::terminal_keys::Decoder;
using console::terminal_keys::Key;
using Kind = Key::Kind;

// Bytes as the terminal sends them, or a pause long enough to end what has begun.
struct Piece {
  std::string bytes;
  bool pause = false;
};
inline const Piece kPause{"", true};
inline Piece b(std::string bytes) { return {std::move(bytes)}; }

inline std::vector<Key> decode(const std::vector<Piece>& pieces, Decoder decoder) {
  std::vector<Key> out;
  for (const Piece& p : pieces) {
    if (p.pause) decoder.expire(out);
    for (char c : p.bytes) decoder.feed(static_cast<unsigned char>(c), out);
  }
  return out;
}

inline Key key(Kind kind, unsigned char byte = 0) { return Key{kind, byte}; }
inline Key text(unsigned char byte) { return key(Kind::text, byte); }
inline std::vector<Key> texts(const std::string& s) {
  std::vector<Key> out;
  for (char c : s) out.push_back(text(static_cast<unsigned char>(c)));
  return out;
}
inline const Key kEscape = key(Kind::escape);
inline const Key kEnter = key(Kind::enter, 13);

struct Case {
  const char* name;
  std::vector<Piece> pieces;
  std::vector<Key> expected;
};

inline void check(const std::vector<Case>& cases, const Decoder& decoder) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.pieces, decoder), c.expected);
  }
}

inline const Decoder kUtf8(true, {});

}  // namespace key_decoder_cases
