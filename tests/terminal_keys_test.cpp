/*
 * Tables of inputs and expected results check the steps a typed character goes through: typed
 * turns it into a Key or into nothing, editor_code turns a Key into an edit of the line, and
 * closes_inactive says whether a Key closes the inactive console. A Key carries a kind and a byte,
 * so the rows check both what a key does and which character it was. The last test checks the
 * bytes that set a terminal's title.
 */
#include "console/terminal/terminal_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal/terminal_title.hpp"
#include "key_decoder_cases.hpp"

namespace {

using console::terminal_keys::closes_inactive;
using console::terminal_keys::editor_code;
using console::terminal_keys::Key;
using console::terminal_keys::typed;
using key_decoder_cases::key;
using Kind = Key::Kind;

// The byte of a text key is the character's Windows-1252 byte, not its code point: U+20AC gives
// 0x80. The code point 0x80 is a C1 control and gives no key, and neither does U+4E00, which has
// no such byte.
TEST(TerminalKeys, KeyTable) {
  const struct {
    char32_t c;
    std::optional<Key> key;
  } cases[] = {
      {U'4', key(Kind::text, '4')},
      {U' ', key(Kind::text, ' ')},
      {13, key(Kind::enter, 13)},
      {10, key(Kind::enter, 10)},
      {8, key(Kind::backspace, 8)},
      {127, key(Kind::backspace, 127)},
      {26, key(Kind::end_of_input, 26)},
      {4, key(Kind::end_of_input, 4)},
      {3, key(Kind::break_key, 3)},
      {28, key(Kind::break_key, 28)},
      {27, key(Kind::escape)},
      {9, std::nullopt},
      {0, std::nullopt},
      {1, std::nullopt},
      {31, std::nullopt},
      {0x80, std::nullopt},
      {0x9B, std::nullopt},
      {0x9F, std::nullopt},
      {U'\u00F9', key(Kind::text, 0xF9)},
      {U'\u20AC', key(Kind::text, 0x80)},
      {U'\u00FF', key(Kind::text, 0xFF)},
      {U'\u4E00', std::nullopt},
      {0x1F600, std::nullopt},
      {0x110000, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    EXPECT_EQ(typed(c.c), c.key);
  }
}

// Only a text key's byte reaches the edit. Enter as 10 and as 13 gives the same end of line, and
// Escape has no edit.
TEST(TerminalKeys, EditorCodes) {
  using console::Edit;
  const struct {
    Key key;
    std::optional<Edit> code;
  } cases[] = {
      {key(Kind::text, '7'), Edit::character('7')},
      {key(Kind::text, 0xE8), Edit::character(0xE8)},
      {key(Kind::enter, 10), Edit::end_line()},
      {key(Kind::enter, 13), Edit::end_line()},
      {key(Kind::backspace, 127), Edit::erase()},
      {key(Kind::backspace, 8), Edit::erase()},
      {key(Kind::end_of_input, 4), Edit::end_input()},
      {key(Kind::end_of_input, 26), Edit::end_input()},
      {key(Kind::break_key, 28), Edit::break_off()},
      {key(Kind::break_key, 3), Edit::break_off()},
      {key(Kind::escape), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key.kind));
    SCOPED_TRACE(static_cast<int>(c.key.byte));
    EXPECT_EQ(editor_code(c.key), c.code);
  }
}

// For text the byte decides, not the kind: q and Q close the console, x and the space do not.
TEST(TerminalKeys, KeysThatCloseTheInactiveConsole) {
  // Enter, Escape, q, and every key that ends the game.
  const struct {
    Key key;
    bool closes;
  } cases[] = {
      {key(Kind::enter, 13), true},        {key(Kind::enter, 10), true},
      {key(Kind::escape), true},           {key(Kind::text, 'q'), true},
      {key(Kind::text, 'Q'), true},        {key(Kind::break_key, 3), true},
      {key(Kind::end_of_input, 4), true},  {key(Kind::break_key, 28), true},
      {key(Kind::end_of_input, 26), true}, {key(Kind::text, 'x'), false},
      {key(Kind::text, ' '), false},       {key(Kind::backspace, 127), false},
      {key(Kind::backspace, 8), false},
  };
  for (const auto& c : cases) {
    // The kind alone would not name the row, since enter comes with both 13 and 10.
    SCOPED_TRACE(static_cast<int>(c.key.kind));
    SCOPED_TRACE(static_cast<int>(c.key.byte));
    EXPECT_EQ(closes_inactive(c.key), c.closes);
  }
}

}  // namespace

// The sequence is ESC ] 2 ; then the text, ended by BEL, so a BEL within the text would end the
// title early.
TEST(TerminalTitle, SetByOsc2) {
  EXPECT_EQ(console::terminal_title::set_sequence("(Inactive /x)"), "\x1b]2;(Inactive /x)\x07");
}
