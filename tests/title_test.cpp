/*
 * Tables of paths and the titles expected of them check that sanitize puts a question mark for
 * whatever a terminal could act on, and leaves other text alone. They cover control characters and
 * broken UTF-8, then characters that are invisible or steer the text around them, then the limit
 * on length. The last test checks the wording put around an inactive program's path.
 */
#include "console/title.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace title = console::title;

// A well-formed control character gives one question mark however many bytes it has, while broken
// UTF-8 gives one for each byte. So C2 9B, which is U+009B, becomes a single mark, and the three
// bytes ED A0 80, a surrogate, become three.
TEST(Title, NoByteOfAPathActsAsATerminalCommand) {
  // Strings that hold a NUL are made with their length, as a C string would end at it. Some
  // literals are split because a hex escape takes in every hex digit that follows: \x07 and b in
  // one piece would be read as \x07b.
  const struct {
    const char* name;
    std::string path;
    std::string shown;
  } cases[] = {
      {"plain path", "/usr/games/gamberi", "/usr/games/gamberi"},
      {"accented letters kept", "/home/perù/gamberi €", "/home/perù/gamberi €"},
      {"escape sequence in a name",
       "/tmp/a\x1b]2;x\x07"
       "b",
       "/tmp/a?]2;x?b"},
      {"every C0 control", std::string("/\x01\x09\x0a\x0d\x1f", 6), "/?????"},
      {"NUL", std::string("a\0b", 3), "a?b"},
      {"DEL", "/x\x7fy", "/x?y"},
      {"C1 CSI and ST as UTF-8",
       "/a\xc2\x9b"
       "1m\xc2\x9c",
       "/a?1m?"},
      {"stray continuation bytes", "/\x80\xbf", "/??"},
      {"bytes that begin nothing", "/\xff\xfe\xc0\xc1\xf5", "/?????"},
      {"overlong slash",
       "/\xc0\xaf"
       "x",
       "/??x"},
      {"overlong three bytes", "/\xe0\x80\xaf", "/???"},
      {"surrogate", "/\xed\xa0\x80", "/???"},
      {"past U+10FFFF", "/\xf4\x90\x80\x80", "/????"},
      {"sequence cut short at the end", "/ab\xc3", "/ab?"},
      {"sequence cut short by ASCII",
       "/\xe2\x82"
       "x",
       "/??x"},
      {"four-byte character kept", "/\xf0\x9f\x90\x9f", "/\xf0\x9f\x90\x9f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(title::sanitize(c.path), c.shown);
  }
}

// These are all well-formed, so each is replaced as a whole: U+E0001 takes four bytes and still
// gives a?b.
TEST(Title, CharactersThatActOnTheTextAroundThemAreReplaced) {
  // Each between two letters, as UTF-8; the neighbours of every range stay.
  const struct {
    const char* name;
    std::string character;
    bool replaced;
  } cases[] = {
      {"right-to-left override U+202E", "\u202E", true},
      {"left-to-right embedding U+202A", "\u202A", true},
      {"first strong isolate U+2068", "\u2068", true},
      {"line separator U+2028", "\u2028", true},
      {"paragraph separator U+2029", "\u2029", true},
      {"zero-width space U+200B", "\u200B", true},
      {"right-to-left mark U+200F", "\u200F", true},
      {"word joiner U+2060", "\u2060", true},
      {"byte order mark U+FEFF", "\uFEFF", true},
      {"soft hyphen U+00AD", "\u00AD", true},
      {"Arabic number sign U+0600", "\u0600", true},
      {"Mongolian vowel separator U+180E", "\u180E", true},
      {"interlinear annotation U+FFFB", "\uFFFB", true},
      {"Egyptian format control U+1343F", "\U0001343F", true},
      {"musical beam U+1D173", "\U0001D173", true},
      {"language tag U+E0001", "\U000E0001", true},
      {"tag letter U+E0041", "\U000E0041", true},
      {"cancel tag U+E007F", "\U000E007F", true},
      {"not sign U+00AC", "\u00AC", false},
      {"hyphenation point U+2027", "\u2027", false},
      {"per mille U+2030", "\u2030", false},
      {"U+205F medium mathematical space", "\u205F", false},
      {"U+FEFE", "\uFEFE", false},
      {"U+E0080", "\U000E0080", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The letters on both sides show that a replacement takes nothing of its neighbours.
    EXPECT_EQ(title::sanitize("a" + c.character + "b"),
              c.replaced ? "a?b" : "a" + c.character + "b");
  }
}

// The limit counts characters of the result, after replacement. With 78 letters and two ESC bytes,
// the first ESC becomes the 79th character and the second is dropped. The cut falls between
// characters: 78 letters and one ù are kept whole, though they take 80 bytes.
TEST(Title, AtMost79CharactersNotBytes) {
  const struct {
    const char* name;
    std::string path;
    std::string shown;
  } cases[] = {
      {"79 kept", std::string(79, 'a'), std::string(79, 'a')},
      {"80 cut", std::string(80, 'a'), std::string(79, 'a')},
      {"long cut", std::string(300, 'b'), std::string(79, 'b')},
      {"two-byte characters count once", std::string(78, 'a') + "ùù", std::string(78, 'a') + "ù"},
      {"stand-ins count once", std::string(78, 'a') + "\x1b\x1b", std::string(78, 'a') + "?"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(title::sanitize(c.path), c.shown);
  }
}

TEST(Title, Inactive) {
  EXPECT_EQ(title::inactive("/usr/games/gamberi"), "(Inactive /usr/games/gamberi)");
}

}  // namespace
