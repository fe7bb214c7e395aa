#include "console/cp1252.hpp"

#include <gtest/gtest.h>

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
  for (char32_t c : {U'\u0080', U'\u009B', U'\u0100', U'\u4E2D', U'\U0001F990'}) {
    EXPECT_FALSE(cp::from_unicode(c)) << static_cast<unsigned>(c);
  }
}

TEST(Cp1252, FourByteUtf8) {
  std::string out;
  console::utf8::append(out, U'\U0001F990');
  EXPECT_EQ(out, "\xF0\x9F\xA6\x90");
}

}  // namespace
