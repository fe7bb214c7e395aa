#include "cp1252.hpp"

#include <array>
#include <cstdint>
#include <cstring>

#include "utf8.hpp"

namespace console::cp1252 {
namespace {

using detail::kHighControls;
using detail::kUndefined;

// The UTF-8 of each byte from 0x80 on, worked out when the program is built.
struct Encoded {
  std::array<char, kMaxUtf8PerByte> bytes{};
  std::size_t size = 0;
};

constexpr std::array<Encoded, 128> kHighHalf = [] {
  std::array<Encoded, 128> table{};
  for (unsigned i = 0; i < 128; ++i) {
    const char32_t c = to_unicode(static_cast<unsigned char>(0x80 + i)).value_or(U'\uFFFD');
    char bytes[4] = {};
    Encoded& e = table[i];
    e.size = utf8::encode(c, bytes);
    for (std::size_t b = 0; b < kMaxUtf8PerByte; ++b) e.bytes[b] = bytes[b];
  }
  return table;
}();

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

std::uint64_t word_at(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Whether a text of eight bytes or more is all ASCII: eight bytes at a time, the last
// eight again to cover the rest.
bool all_ascii(std::string_view bytes) {
  std::uint64_t high = word_at(bytes.data() + bytes.size() - 8);
  for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) high |= word_at(bytes.data() + at);
  return (high & kHighBits) == 0;
}

}  // namespace

std::optional<unsigned char> from_unicode(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (unsigned i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] != kUndefined && kHighControls[i] == c) {
      return static_cast<unsigned char>(0x80 + i);
    }
  }
  return std::nullopt;
}

std::size_t to_utf8(std::string_view bytes, char* out) {
  // Most of the game's texts are ASCII through and through.
  if (bytes.size() >= 8 && all_ascii(bytes)) {
    std::memcpy(out, bytes.data(), bytes.size());
    return bytes.size();
  }
  const char* in = bytes.data();
  const char* const end = in + bytes.size();
  char* o = out;
  while (in != end) {
    // Eight bytes of ASCII at a time; `out` has room, since eight bytes in take at
    // least eight out.
    std::uint64_t word;
    while (end - in >= 8 && ((word = word_at(in)) & kHighBits) == 0) {
      std::memcpy(o, &word, 8);
      in += 8;
      o += 8;
    }
    if (in == end) break;
    const auto byte = static_cast<unsigned char>(*in++);
    if (byte < 0x80) {
      *o++ = static_cast<char>(byte);
    } else {
      const Encoded& e = kHighHalf[byte - 0x80];
      std::memcpy(o, e.bytes.data(), kMaxUtf8PerByte);
      o += e.size;
    }
  }
  return static_cast<std::size_t>(o - out);
}

}  // namespace console::cp1252
