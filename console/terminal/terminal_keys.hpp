#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "console/line_editor.hpp"

// What the terminal's keys mean to the console: the program's own key table, which no
// terminal description can change, and what a key does to a line or to the inactive
// console. key_decoder.hpp turns the terminal's bytes into these keys.
namespace console::terminal_keys {

struct Key {
  enum class Kind {
    text,          // a character Windows-1252 has: `byte` is its code
    enter,         // `byte`: 13 or 10 as typed
    backspace,     // `byte`: 8 or 127 as typed
    end_of_input,  // `byte`: Ctrl+Z (26) or Ctrl+D (4)
    break_key,     // `byte`: Ctrl+C (3) or Ctrl+\ (28), which stands for Ctrl+Break
    escape,        // an Escape that began no escape sequence
  };
  Kind kind = Kind::text;
  unsigned char byte = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

// The key table: what a character means when it comes on its own, a control byte
// whatever a terminal description binds to it. Nothing for the characters that mean
// nothing to a line: Tab and the other controls, the C1 controls, and the characters
// that Windows-1252 lacks, which a cell could not show.
std::optional<Key> typed(char32_t c);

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

// What a key does to the line being typed, if anything.
std::optional<Edit> editor_code(const Key& key);

// Whether a key closes the console once the game is over: Enter, Escape, q, and every
// key that ends the game (Ctrl+C, Ctrl+\, Ctrl+Z, Ctrl+D).
bool closes_inactive(const Key& key);

}  // namespace console::terminal_keys
