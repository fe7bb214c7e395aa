#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "console/line_editor.hpp"

// What the terminal's keys mean to the console. Curses hands over either a named key
// (a KEY_* code) or a typed character; everything here decides what becomes of it, so
// the terminal back end only has to fetch keys and act on them.
namespace console::terminal_keys {

struct Key {
  enum class Kind {
    text,          // a character Windows-1252 has: `byte` is its code
    enter,         // `byte`: 13 or 10 as typed, 0 for the keypad's Enter
    backspace,     // `byte`: 8 or 127 as typed, 0 for the named key
    end_of_input,  // `byte`: Ctrl+Z (26) or Ctrl+D (4)
    break_key,     // `byte`: Ctrl+C (3) or Ctrl+\ (28), which stands for Ctrl+Break
    escape,        // an Escape that began no escape sequence
    resize,        // the terminal has a new size
  };
  Kind kind = Kind::text;
  unsigned char byte = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

// What the numeric keypad sends in application mode, which curses' keypad mode turns on
// (VT100, xterm, tmux): SS3 and a final byte per key, whatever the keypad's label.
struct KeypadKey {
  std::string_view sequence;
  char32_t character;  // as if typed on the main keyboard; 13 for the keypad's Enter
};
constexpr std::array<KeypadKey, 18> kKeypadKeys = {{
    {"\x1bOp", U'0'},
    {"\x1bOq", U'1'},
    {"\x1bOr", U'2'},
    {"\x1bOs", U'3'},
    {"\x1bOt", U'4'},
    {"\x1bOu", U'5'},
    {"\x1bOv", U'6'},
    {"\x1bOw", U'7'},
    {"\x1bOx", U'8'},
    {"\x1bOy", U'9'},
    {"\x1bOj", U'*'},
    {"\x1bOk", U'+'},
    {"\x1bOl", U','},
    {"\x1bOm", U'-'},
    {"\x1bOn", U'.'},
    {"\x1bOo", U'/'},
    {"\x1bOX", U'='},
    {"\x1bOM", 13},
}};

// Turns what wget_wch returns into keys, one result at a time.
//
// Named keys that give no character (arrows, function keys, Insert, Delete, Home, End,
// page keys) come to nothing. A key whose escape sequence the terminal description
// does not know reaches curses' caller as an Escape followed by plain characters; the
// decoder swallows such a CSI or SS3 sequence whole, so its characters can never end
// up in a line; the keypad's sequences give their characters. Whether an Escape was a
// key of its own is known only from what comes after it, or from nothing coming: see
// idle().
class Decoder {
 public:
  // The terminal description may name a keypad key itself (xterm's ka1 for the 7, its
  // kpZRO for the 0): curses then hands over `code` for it, which stands for
  // `character`.
  void name_keypad_key(std::uint32_t code, char32_t character);
  // Forgets any sequence begun; the keypad's names stay.
  void reset() { state_ = State::ground; }

  // `named` is true when wget_wch returned KEY_CODE_YES, and `value` is then a KEY_*
  // code; otherwise `value` is the Unicode character typed.
  std::vector<Key> feed(bool named, std::uint32_t value);
  // No key is waiting. An Escape still in the air stood on its own.
  std::vector<Key> idle();

 private:
  enum class State { ground, escape, csi, ss3 };

  void character(std::uint32_t c, std::vector<Key>& out);

  State state_ = State::ground;
  std::map<std::uint32_t, char32_t> keypad_names_;
};

// What a key does to the line being typed, if anything.
std::optional<Edit> editor_code(const Key& key);

// Whether a key closes the console once the game is over: Enter, Escape, q, Ctrl+C
// and Ctrl+D.
bool closes_inactive(const Key& key);

}  // namespace console::terminal_keys
