// Whether the terminal takes UTF-8, by the locale that the environment names.

#include "console/terminal/locale_encoding.hpp"

#include <gtest/gtest.h>

namespace {

using console::terminal::locale_takes_utf8;

// Gives locale_takes_utf8 the values of LC_ALL, LC_CTYPE and LANG and checks its verdict. The
// first that is neither null nor empty decides alone, even against a later one in UTF-8. Its
// codeset runs from the dot to any @, and utf8 and UTF-8 match alike, but only whole: UTF-80
// fails. Without a dot the answer is yes; with nothing after the dot it is no.
TEST(LocaleEncoding, TheFirstLocaleSetNamesTheTerminalsEncoding) {
  const struct {
    const char* what;
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  } cases[] = {
      {"nothing set", nullptr, nullptr, nullptr, true},
      {"LANG in UTF-8", nullptr, nullptr, "it_IT.UTF-8", true},
      {"LANG in utf8, a modifier after it", nullptr, nullptr, "de_DE.utf8@euro", true},
      {"LANG in lower case utf-8", nullptr, nullptr, "C.utf-8", true},
      {"LANG in Latin-1", nullptr, nullptr, "it_IT.ISO-8859-1", false},
      {"LANG in Latin-9 with a modifier", nullptr, nullptr, "fr_FR.ISO-8859-15@euro", false},
      {"C and POSIX name no codeset", nullptr, "POSIX", "C", true},
      {"LC_CTYPE over LANG", nullptr, "ru_RU.KOI8-R", "ru_RU.UTF-8", false},
      {"LC_ALL over both", "en_US.UTF-8", "ru_RU.KOI8-R", "ru_RU.KOI8-R", true},
      {"an empty LC_ALL counts as unset", "", "ja_JP.eucJP", "ja_JP.UTF-8", false},
      {"a codeset that only begins as UTF-8", nullptr, nullptr, "it_IT.UTF-80", false},
      {"an empty codeset", nullptr, nullptr, "it_IT.", false},
  };
  for (const auto& c : cases) {
    // Names the row in a failure, since all rows share one assertion.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(locale_takes_utf8(c.lc_all, c.lc_ctype, c.lang), c.utf8);
  }
}

}  // namespace
