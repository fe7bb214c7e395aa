#pragma once

#include <windows.h>

#include <optional>

#include "console/line_editor.hpp"

// What the console's key records mean to the game: the program's own key table. The
// console's input is read with its processing off, so Ctrl+C comes as a key like any
// other, in the order it was typed.
namespace console::windows::console_keys {

// What one key record is, if anything: Enter (also the keypad's, and Ctrl+M),
// Backspace (and Ctrl+H), Ctrl+Z, Ctrl+C and Ctrl+Break, and every character that
// Windows-1252 has. A key released is nothing, but for the character that the console
// composes when Alt is let go after a code typed on the keypad. Other keys, and
// characters that Windows-1252 lacks, are nothing.
std::optional<Edit> edit_of(const KEY_EVENT_RECORD& key);

// Whether a key record closes the console once the game is over, where the console
// is shared with the shell the game was started from: Enter, Escape, q, and every key
// that ends a game (Ctrl+Z, Ctrl+C, Ctrl+Break).
bool closes_inactive(const KEY_EVENT_RECORD& key);

}  // namespace console::windows::console_keys
