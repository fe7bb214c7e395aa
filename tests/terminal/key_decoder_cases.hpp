#pragma once

// What the key decoder's tests share: bytes and pauses as the terminal sends them, the
// keys they must give, and a table of such cases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal/key_decoder.hpp"

namespace console {
// Names in failure messages instead of bytes.
inline void PrintTo(const Edit& e, std::ostream* os) {
  static const char* const names[] = {"character", "erase", "end_line", "end_input", "break_off"};
  *os << names[static_cast<int>(e.kind)];
  if (e.kind == Edit::Kind::character) *os << "(" << static_cast<int>(e.byte) << ")";
}
}  // namespace console

namespace console::terminal_keys {
inline void PrintTo(const Escape&, std::ostream* os) { *os << "escape"; }
inline void PrintTo(const Suspend&, std::ostream* os) { *os << "suspend"; }
inline void PrintTo(const Redraw&, std::ostream* os) { *os << "redraw"; }
}  // namespace console::terminal_keys

namespace key_decoder_cases {

using console::terminal_keys::Decoder;
using console::terminal_keys::Key;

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

inline Key text(unsigned char byte) { return console::Edit::character(byte); }
inline std::vector<Key> texts(const std::string& s) {
  std::vector<Key> out;
  for (char c : s) out.push_back(text(static_cast<unsigned char>(c)));
  return out;
}
inline const Key kEscape = console::terminal_keys::Escape{};
inline const Key kEnter = console::Edit::end_line();
inline const Key kErase = console::Edit::erase();
inline const Key kEndInput = console::Edit::end_input();
inline const Key kBreak = console::Edit::break_off();
inline const Key kSuspend = console::terminal_keys::Suspend{};
inline const Key kRedraw = console::terminal_keys::Redraw{};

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
