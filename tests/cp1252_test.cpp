/*
 * Checks the conversions between code page 1252 bytes, Unicode code points and UTF-8. The
 * single-character lookups and the encoder are first held against literal values, then together
 * serve as the reference for the whole-text converter, so a failure in the early tests also puts
 * the last one's result in doubt.
 */
#include "console/cp1252.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/utf8.hpp"

namespace {

namespace cp = console::cp1252;

TEST(Cp1252, GameCharactersRoundTrip) {
  const struct {
    unsigned char byte;
    char32_t unicode;
    const char* utf8;
  } cases[] = {
      {0xF9, U'\u00F9', "\xC3\xB9"},     {0xF2, U'\u00F2', "\xC3\xB2"},
      {0xE8, U'\u00E8', "\xC3\xA8"},     {0xA3, U'\u00A3', "\xC2\xA3"},
      {0x80, U'\u20AC', "\xE2\x82\xAC"}, {'A', U'A', "A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(cp::to_unicode(c.byte), c.unicode);
    EXPECT_EQ(cp::from_unicode(c.unicode), c.byte);
    std::string out;
    console::utf8::append(out, c.unicode);
    EXPECT_EQ(out, c.utf8);
  }
}

TEST(Cp1252, HolesAndForeignCharactersHaveNoCounterpart) {
  for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_FALSE(cp::to_unicode(b)) << int(b);
  // U+0080 must be refused although byte 0x80 is defined: that byte stands for U+20AC, so a code
  // point may not pass through as the byte of equal value.
  for (char32_t c : {U'\u0080', U'\u009B', U'\u0100', U'\u4E2D', U'\U0001F990'}) {
    EXPECT_FALSE(cp::from_unicode(c)) << static_cast<unsigned>(c);
  }
}

TEST(Cp1252, FourByteUtf8) {
  std::string out;
  console::utf8::append(out, U'\U0001F990');
  EXPECT_EQ(out, "\xF0\x9F\xA6\x90");
}

// A text converted whole gives what its bytes give one by one through the character
// table and the UTF-8 encoder, undefined bytes as U+FFFD: every byte, runs of ASCII of
// every length around the eight bytes taken at once, and runs broken at every place.
TEST(Cp1252, WholeTextsConvertAsTheirBytesDo) {
  auto one_by_one = [](std::string_view text) {
    std::string out;
    for (char c : text) {
      console::utf8::append(out, cp::to_unicode(static_cast<unsigned char>(c)).value_or(U'\uFFFD'));
    }
    return out;
  };
  auto whole = [](std::string_view text) {
    // to_utf8() gets a bare pointer and no capacity, so the buffer must hold the worst case
    // beforehand; the length it returns then cuts off the unused rest.
    std::string out(text.size() * cp::kMaxUtf8PerByte, '\0');
    out.resize(cp::to_utf8(text, out.data()));
    return out;
  };
  std::vector<std::string> texts = {"", "Hai 30 turni per guadagnare pi\xF9 soldi possibili\n\n",
                                    "Ogni gambero costa 5\xA3 e ogni barca 100\xA3\n\n"};
  for (int b = 0; b < 256; ++b) texts.emplace_back(1, static_cast<char>(b));
  // Lengths up to 20 cover no, one and two blocks of eight with a remainder; with length 8, `at` =
  // 8 puts the high byte just after a full block.
  for (std::size_t length = 0; length <= 20; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      for (char high : {'\x81', '\xE8', '\x80', '\xFF'}) {
        std::string t(length, 'a');
        t.insert(at, 1, high);
        texts.push_back(t);
      }
    }
  }
  for (const std::string& t : texts) {
    SCOPED_TRACE(::testing::PrintToString(t));
    EXPECT_EQ(whole(t), one_by_one(t));
  }
}

}  // namespace
