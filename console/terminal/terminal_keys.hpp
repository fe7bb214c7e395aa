#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <variant>

#include "console/inactive_hint.hpp"
#include "console/line_editor.hpp"

// What the terminal's keys mean to the console: the program's own key table, which no
// terminal description can change. A key is what it does to the line being typed, an
// edit as the line editor takes it; or Escape, which edits nothing and closes the
// inactive console; or one of the terminal's own keys, which a player of full-screen
// programs in a terminal expects wherever they are: Ctrl+Z suspends the program as job
// control does, Ctrl+L draws the terminal anew. key_decoder.hpp turns the terminal's
// bytes into these keys.
namespace console::terminal_keys {

// The Escape key, when it began no escape sequence.
struct Escape {
  friend bool operator==(const Escape&, const Escape&) = default;
};
// Ctrl+Z: the program stops, the terminal given back, until the shell continues it.
struct Suspend {
  friend bool operator==(const Suspend&, const Suspend&) = default;
};
// Ctrl+L: the whole terminal drawn anew from the screen, whatever was drawn over it.
struct Redraw {
  friend bool operator==(const Redraw&, const Redraw&) = default;
};

using Key = std::variant<Edit, Escape, Suspend, Redraw>;

// The key table: what a character means when it comes on its own, a control byte
// whatever a terminal description binds to it: Enter (CR, LF), Backspace (BS, DEL),
// the end of input (Ctrl+D), the break (Ctrl+C, Ctrl+\, which stands for
// Ctrl+Break), Escape, Ctrl+Z, Ctrl+L, and the characters of Windows-1252. Nothing for the
// characters that mean nothing to a line: Tab and the other controls, the C1 controls, and the
// characters that Windows-1252 lacks, which a cell could not show.
std::optional<Key> typed(char32_t c);

// Whether the key types a character.
inline bool is_character(const Key& key) {
  const Edit* edit = std::get_if<Edit>(&key);
  return edit != nullptr && edit->kind == Edit::Kind::character;
}

// What the numeric keypad sends in application mode (VT100, xterm, tmux, the Linux
// console): SS3 and a final byte per key, whatever the keypad's label. Its keys type
// their characters in that mode as in the other.
struct KeypadKey {
  char final;
  char32_t character;  // as if typed on the main keyboard; 13 for the keypad's Enter
};
constexpr std::array<KeypadKey, 18> kKeypadKeys = {{
    {'p', U'0'},
    {'q', U'1'},
    {'r', U'2'},
    {'s', U'3'},
    {'t', U'4'},
    {'u', U'5'},
    {'v', U'6'},
    {'w', U'7'},
    {'x', U'8'},
    {'y', U'9'},
    {'j', U'*'},
    {'k', U'+'},
    {'l', U','},
    {'m', U'-'},
    {'n', U'.'},
    {'o', U'/'},
    {'X', U'='},
    {'M', 13},
}};
// The character of the keypad key whose SS3 sequence ends with `final`, if any.
std::optional<char32_t> keypad_character(char32_t final);

// The keys that close the inactive console, beside the hint that names them
// (console::kInactiveHint, the one text every back end shows), so that what the hint
// says and what the keys do cannot part: Enter, Escape, q (or Q), and every key that
// ends the game (Ctrl+C, Ctrl+\, Ctrl+D); not Ctrl+Z, which suspends the program there
// too.
bool closes_inactive(const Key& key);

}  // namespace console::terminal_keys
