/*
 * Decodes UTF-8 from the front of a string or one byte at a time, by the same steps either way.
 * The lead byte gives the number of continuation bytes, its own value bits and the least value
 * allowed; each continuation byte adds six bits; the finished value is then checked. E2 82 AC, for
 * example, goes from 0x2 to 0x82 to 0x20AC.
 */
#include "utf8.hpp"

namespace console::utf8 {
namespace {

struct Lead {
  int continuations = -1;  // -1: the byte begins no sequence
  char32_t value = 0;
  char32_t least = 0;
};

Lead lead(unsigned char byte) {
  if (byte < 0x80) return {0, byte, 0};
  if (byte >= 0xC2 && byte <= 0xDF) return {1, char32_t(byte & 0x1F), 0x80};
  if (byte >= 0xE0 && byte <= 0xEF) return {2, char32_t(byte & 0x0F), 0x800};
  if (byte >= 0xF0 && byte <= 0xF4) return {3, char32_t(byte & 0x07), 0x10000};
  return {};
}

bool continues(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Catches what the lead byte alone cannot: E0 80 AF adds up to 0x2F, below the 0x800 its length
// requires.
bool valid(char32_t c, char32_t least) {
  return c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

}  // namespace

void append(std::string& out, char32_t c) {
  char bytes[4];
  out.append(bytes, encode(c, bytes));
}

std::size_t decode(std::string_view s, char32_t& c) {
  if (s.empty()) return 0;
  const Lead first = lead(static_cast<unsigned char>(s[0]));
  const auto len = static_cast<std::size_t>(first.continuations + 1);
  if (first.continuations < 0 || s.size() < len) return 0;
  char32_t value = first.value;
  for (std::size_t i = 1; i < len; ++i) {
    const auto byte = static_cast<unsigned char>(s[i]);
    if (!continues(byte)) return 0;
    value = (value << 6) | (byte & 0x3F);
  }
  if (!valid(value, first.least)) return 0;
  // Written only on success, so a failed decode leaves the caller's value alone.
  c = value;
  return len;
}

std::optional<char32_t> Decoder::feed(unsigned char byte) {
  if (needed_ > 0) {
    if (continues(byte)) {
      value_ = (value_ << 6) | (byte & 0x3F);
      if (--needed_ > 0) return std::nullopt;
      // needed_ is already 0 here, so the next byte starts a new sequence.
      if (!valid(value_, least_)) return std::nullopt;
      return value_;
    }
    needed_ = 0;
  }
  const Lead first = lead(byte);
  if (first.continuations == 0) return byte;
  if (first.continuations > 0) {
    value_ = first.value;
    least_ = first.least;
    needed_ = first.continuations;
  }
  return std::nullopt;
}

}  // namespace console::utf8
