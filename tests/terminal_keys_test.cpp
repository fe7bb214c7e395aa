#include "console/terminal/terminal_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal/curses.hpp"
#include "console/terminal/terminal_title.hpp"

namespace console::terminal_keys {
// Names in failure messages instead of bytes.
void PrintTo(const Key& k, std::ostream* os) {
  static const char* const names[] = {"text",      "enter",  "backspace", "end_of_input",
                                      "break_key", "escape", "resize"};
  *os << names[static_cast<int>(k.kind)] << "(" << static_cast<int>(k.byte) << ")";
}
}  // namespace console::terminal_keys

namespace {

using console::terminal_keys::closes_inactive;
using console::terminal_keys::Decoder;
using console::terminal_keys::editor_code;
using console::terminal_keys::Key;
using Kind = Key::Kind;

// One result of wget_wch, or the moment when no key is waiting.
struct Input {
  enum class What { character, named, idle } what;
  std::uint32_t value = 0;
};
Input ch(std::uint32_t c) { return {Input::What::character, c}; }
Input named(int code) { return {Input::What::named, static_cast<std::uint32_t>(code)}; }
const Input kIdle{Input::What::idle};

std::vector<Input> text(const std::u32string& s) {
  std::vector<Input> out;
  for (char32_t c : s) out.push_back(ch(c));
  return out;
}

std::vector<Key> decode(const std::vector<Input>& inputs, Decoder decoder = Decoder()) {
  std::vector<Key> out;
  for (const Input& in : inputs) {
    std::vector<Key> keys;
    switch (in.what) {
      case Input::What::character:
        keys = decoder.feed(false, in.value);
        break;
      case Input::What::named:
        keys = decoder.feed(true, in.value);
        break;
      case Input::What::idle:
        keys = decoder.idle();
        break;
    }
    out.insert(out.end(), keys.begin(), keys.end());
  }
  return out;
}

Key key(Kind kind, unsigned char byte = 0) { return Key{kind, byte}; }

struct Case {
  const char* name;
  std::vector<Input> inputs;
  std::vector<Key> expected;
};

TEST(TerminalKeys, DecodesWhatCursesHandsOver) {
  const std::vector<Case> cases = {
      {"digit", {ch('4')}, {key(Kind::text, '4')}},
      {"blank", {ch(' ')}, {key(Kind::text, ' ')}},
      {"carriage return", {ch(13)}, {key(Kind::enter, 13)}},
      {"line feed", {ch(10)}, {key(Kind::enter, 10)}},
      {"keypad Enter", {named(KEY_ENTER)}, {key(Kind::enter)}},
      {"Ctrl+H", {ch(8)}, {key(Kind::backspace, 8)}},
      {"DEL", {ch(127)}, {key(Kind::backspace, 127)}},
      {"named Backspace", {named(KEY_BACKSPACE)}, {key(Kind::backspace)}},
      {"Ctrl+Z", {ch(26)}, {key(Kind::end_of_input, 26)}},
      {"Ctrl+D", {ch(4)}, {key(Kind::end_of_input, 4)}},
      {"Ctrl+C", {ch(3)}, {key(Kind::break_key, 3)}},
      {"Ctrl+backslash", {ch(28)}, {key(Kind::break_key, 28)}},
      {"resize", {named(KEY_RESIZE)}, {key(Kind::resize)}},
      {"tab and other controls", {ch(9), ch(1), ch(0), ch(31)}, {}},
      {"keys without a character",
       {named(KEY_LEFT), named(KEY_UP), named(KEY_F(1)), named(KEY_DC), named(KEY_IC),
        named(KEY_HOME), named(KEY_END), named(KEY_NPAGE), named(KEY_PPAGE), named(KEY_MAX + 7)},
       {}},
      {"u grave", {ch(U'\u00F9')}, {key(Kind::text, 0xF9)}},
      {"pound", {ch(U'\u00A3')}, {key(Kind::text, 0xA3)}},
      {"euro, from the 0x80 row", {ch(U'\u20AC')}, {key(Kind::text, 0x80)}},
      {"y diaeresis", {ch(U'\u00FF')}, {key(Kind::text, 0xFF)}},
      {"C1 controls", {ch(0x80), ch(0x85), ch(0x9B), ch(0x9F)}, {}},
      {"characters Windows-1252 lacks", {ch(U'\u4E00'), ch(U'\u0100'), ch(0x1F600)}, {}},
      {"lone Escape, then nothing", {ch(27), kIdle}, {key(Kind::escape)}},
      {"nothing pending when idle", {ch('1'), kIdle}, {key(Kind::text, '1')}},
      {"Escape, then a digit", {ch(27), ch('5')}, {key(Kind::escape), key(Kind::text, '5')}},
      {"two Escapes", {ch(27), ch(27), kIdle}, {key(Kind::escape), key(Kind::escape)}},
      {"Escape before a named key", {ch(27), named(KEY_LEFT)}, {key(Kind::escape)}},
      {"unknown CSI sequence swallowed", text(U"\x1b[1;5A7"), {key(Kind::text, '7')}},
      {"CSI with intermediate byte", text(U"\x1b[2 q8"), {key(Kind::text, '8')}},
      {"unknown SS3 sequence swallowed", text(U"\x1bO2Q9"), {key(Kind::text, '9')}},
      {"CSI cut short by Enter", text(U"\x1b[12\r"), {key(Kind::enter, 13)}},
      {"CSI cut short by a new Escape",
       text(U"\x1b[1\x1b"
            U"5"),
       {key(Kind::escape), key(Kind::text, '5')}},
      {"CSI cut short by a named key",
       {ch(27), ch('['), named(KEY_UP), ch('3')},
       {key(Kind::text, '3')}},
      {"CSI cut short by idle", {ch(27), ch('['), kIdle, ch('3')}, {key(Kind::text, '3')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.inputs), c.expected);
  }
}

TEST(TerminalKeys, NumericKeypadTypesItsCharacters) {
  // As xterm's description names some of the keys; tmux's names none.
  Decoder xterm_like;
  xterm_like.name_keypad_key(KEY_A1, U'7');
  xterm_like.name_keypad_key(KEY_ENTER, 13);
  xterm_like.name_keypad_key(KEY_MAX + 3, U'0');
  const struct {
    const char* name;
    std::vector<Input> inputs;
    Decoder decoder;
    std::vector<Key> expected;
  } cases[] = {
      {"digits and Enter as sequences",
       text(U"\x1bOq\x1bOp\x1bOy\x1bOM"),
       Decoder(),
       {key(Kind::text, '1'), key(Kind::text, '0'), key(Kind::text, '9'), key(Kind::enter, 13)}},
      {"signs and the decimal point",
       text(U"\x1bOm\x1bOk\x1bOj\x1bOo\x1bOn\x1bOl\x1bOX"),
       Decoder(),
       {key(Kind::text, '-'), key(Kind::text, '+'), key(Kind::text, '*'), key(Kind::text, '/'),
        key(Kind::text, '.'), key(Kind::text, ','), key(Kind::text, '=')}},
      {"keys the description names",
       {named(KEY_A1), named(KEY_MAX + 3), named(KEY_ENTER)},
       xterm_like,
       {key(Kind::text, '7'), key(Kind::text, '0'), key(Kind::enter, 13)}},
      {"other named keys still give nothing", {named(KEY_C1), named(KEY_LEFT)}, xterm_like, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.inputs, c.decoder), c.expected);
  }

  // Starting afresh forgets a sequence begun, not the keypad's names.
  xterm_like.feed(false, 27);
  xterm_like.feed(false, '[');
  xterm_like.reset();
  EXPECT_EQ(xterm_like.feed(false, '4'), std::vector<Key>{key(Kind::text, '4')});
  EXPECT_EQ(xterm_like.feed(true, KEY_A1), std::vector<Key>{key(Kind::text, '7')});
}

TEST(TerminalKeys, EditorCodes) {
  using console::Edit;
  const struct {
    Key key;
    std::optional<Edit> code;
  } cases[] = {
      {key(Kind::text, '7'), Edit::character('7')},
      {key(Kind::text, 0xE8), Edit::character(0xE8)},
      {key(Kind::enter, 10), Edit::end_line()},
      {key(Kind::enter), Edit::end_line()},
      {key(Kind::backspace, 127), Edit::erase()},
      {key(Kind::backspace, 8), Edit::erase()},
      {key(Kind::end_of_input, 4), Edit::end_input()},
      {key(Kind::end_of_input, 26), Edit::end_input()},
      {key(Kind::break_key, 28), Edit::break_off()},
      {key(Kind::break_key, 3), Edit::break_off()},
      {key(Kind::escape), std::nullopt},
      {key(Kind::resize), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key.kind));
    SCOPED_TRACE(static_cast<int>(c.key.byte));
    EXPECT_EQ(editor_code(c.key), c.code);
  }
}

TEST(TerminalKeys, KeysThatCloseTheInactiveConsole) {
  const struct {
    Key key;
    bool closes;
  } cases[] = {
      {key(Kind::enter, 13), true},       {key(Kind::enter), true},
      {key(Kind::escape), true},          {key(Kind::text, 'q'), true},
      {key(Kind::text, 'Q'), true},       {key(Kind::break_key, 3), true},
      {key(Kind::end_of_input, 4), true}, {key(Kind::text, 'x'), false},
      {key(Kind::text, ' '), false},      {key(Kind::backspace, 127), false},
      {key(Kind::break_key, 28), false},  {key(Kind::end_of_input, 26), false},
      {key(Kind::resize), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key.kind));
    SCOPED_TRACE(static_cast<int>(c.key.byte));
    EXPECT_EQ(closes_inactive(c.key), c.closes);
  }
}

}  // namespace

TEST(TerminalTitle, SetByOsc2) {
  EXPECT_EQ(console::terminal_title::set_sequence("(Inactive /x)"), "\x1b]2;(Inactive /x)\x07");
}
