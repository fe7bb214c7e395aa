/*
 * The UTF-8 decoder is fed one byte at a time and gives a character once its last byte has come,
 * and nothing until then. The tests check that broken input costs only the broken bytes, and that
 * an unfinished sequence waits in the decoder until it is completed or reset.
 */
#include "console/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using console::utf8::Decoder;

// The characters that the bytes give, one after the other.
std::u32string decode(const std::string& bytes) {
  // One decoder serves the whole string, since a sequence is held in it from one byte to the next.
  Decoder decoder;
  std::u32string out;
  for (char b : bytes) {
    // A plain char may be signed, which would make a byte such as 0xE8 negative.
    if (auto c = decoder.feed(static_cast<unsigned char>(b))) out += *c;
  }
  return out;
}

// The byte that breaks a sequence is read afresh: in C3 C3 A8 the second C3 drops the first and
// begins the sequence that gives è.
TEST(Utf8Decoder, NoByteAfterABrokenSequenceIsLost) {
  const struct {
    const char* what;
    std::string bytes;
    std::u32string chars;
  } cases[] = {
      {"ASCII", "12\r", U"12\r"},
      {"two, three and four bytes", "\xc3\xa8\xe2\x82\xac\xf0\x9f\x90\x9f", U"è€🐟"},
      {"a C1 control is a character like any other", "\xc2\x9b", U"\u009b"},
      {"an 8-bit C1 byte is no UTF-8",
       "1\x9b"
       "2",
       U"12"},
      {"a lead byte cut short by ASCII",
       "1\xe8"
       "2\r",
       U"12\r"},
      {"a three-byte sequence cut short after two",
       "1\xe2\x82"
       "2",
       U"12"},
      {"a lead byte cut short by another lead byte", "\xc3\xc3\xa8", U"è"},
      {"stray continuation bytes",
       "\x80\xbf"
       "a",
       U"a"},
      {"bytes that begin nothing",
       "\xc0\xc1\xf5\xff"
       "a",
       U"a"},
      {"overlong forms",
       "\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xaf"
       "a",
       U"a"},
      {"a surrogate",
       "\xed\xa0\x80"
       "a",
       U"a"},
      {"past U+10FFFF",
       "\xf4\x90\x80\x80"
       "a",
       U"a"},
      {"the largest character", "\xf4\x8f\xbf\xbf", U"\U0010FFFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decode(c.bytes), c.chars);
  }
}

TEST(Utf8Decoder, ASequenceWaitsForItsBytesAndResetDropsIt) {
  Decoder decoder;
  EXPECT_EQ(decoder.feed(0xE2), std::nullopt);
  EXPECT_EQ(decoder.feed(0x82), std::nullopt);
  EXPECT_EQ(decoder.feed(0xAC), U'€');
  EXPECT_EQ(decoder.feed(0xC3), std::nullopt);
  // Without the reset, A8 would complete C3 into è; after it, A8 is a stray byte and gives
  // nothing.
  decoder.reset();
  EXPECT_EQ(decoder.feed(0xA8), std::nullopt);
  EXPECT_EQ(decoder.feed('x'), U'x');
}

}  // namespace
