/*
 * Checks two pure functions without starting the game or a terminal: one turns a decoded character
 * into a key, the other says whether a key closes the inactive console. The first two tests check
 * each function against its own table. The last one chains them, so that the hint shown to the
 * player stays true to both.
 */
#include "console/terminal/terminal_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_decoder_cases.hpp"

namespace {

using console::Edit;
using console::kInactiveHint;
using console::terminal_keys::closes_inactive;
using console::terminal_keys::Escape;
using console::terminal_keys::Key;
using console::terminal_keys::Redraw;
using console::terminal_keys::Suspend;
using console::terminal_keys::typed;

// Accepted characters come out as their Windows-1252 byte: the euro sign U+20AC gives 0x80, while
// code point 0x80 itself, a C1 control, gives no key.
TEST(TerminalKeys, KeyTable) {
  const struct {
    char32_t c;
    // Empty when the character is ignored, as Tab (9) is.
    std::optional<Key> key;
  } cases[] = {
      {U'4', Edit::character('4')},
      {U' ', Edit::character(' ')},
      {13, Edit::end_line()},
      {10, Edit::end_line()},
      {8, Edit::erase()},
      {127, Edit::erase()},
      {26, Suspend{}},
      {4, Edit::end_input()},
      {12, Redraw{}},
      {3, Edit::break_off()},
      {28, Edit::break_off()},
      {27, Escape{}},
      {9, std::nullopt},
      {0, std::nullopt},
      {1, std::nullopt},
      {31, std::nullopt},
      {0x80, std::nullopt},
      {0x9B, std::nullopt},
      {0x9F, std::nullopt},
      {U'\u00F9', Edit::character(0xF9)},
      {U'\u20AC', Edit::character(0x80)},
      {U'\u00FF', Edit::character(0xFF)},
      {U'\u4E00', std::nullopt},
      {0x1F600, std::nullopt},
      {0x110000, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    EXPECT_EQ(typed(c.c), c.key);
  }
}

TEST(TerminalKeys, KeysThatCloseTheInactiveConsole) {
  // Enter, Escape, q, and every key that ends the game.
  const struct {
    const char* name;
    Key key;
    bool closes;
  } cases[] = {
      {"Enter", Edit::end_line(), true},
      {"Escape", Escape{}, true},
      {"q", Edit::character('q'), true},
      {"Q", Edit::character('Q'), true},
      {"a break", Edit::break_off(), true},
      {"the end of input", Edit::end_input(), true},
      {"Ctrl+Z, which suspends there too", Suspend{}, false},
      {"Ctrl+L, which draws it anew", Redraw{}, false},
      {"x", Edit::character('x'), false},
      {"a blank", Edit::character(' '), false},
      {"Backspace", Edit::erase(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(closes_inactive(c.key), c.closes);
  }
}

TEST(TerminalKeys, TheInactiveHintNamesKeysThatClose) {
  // The hint as the player reads it, and the keys it names: INVIO (Enter), Esc, q.
  EXPECT_EQ(kInactiveHint, "Premere INVIO, Esc o q per chiudere");
  // This list is kept by hand: a hint that names other keys needs it changed too.
  for (const char32_t named : {U'\r', U'\x1b', U'q'}) {
    SCOPED_TRACE(static_cast<unsigned>(named));
    const std::optional<Key> key = typed(named);
    // Must stop the test when there is no key, since the next line dereferences it.
    ASSERT_TRUE(key);
    EXPECT_TRUE(closes_inactive(*key));
  }
}

}  // namespace
