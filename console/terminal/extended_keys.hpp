#pragma once

#include <string_view>
#include <vector>

#include "terminal_keys.hpp"

// Keys that a terminal reports in one of the extended keyboard encodings, which say
// which key was pressed with which modifiers where the plain encoding cannot (Ctrl+1,
// Shift+Enter) or would be ambiguous (Escape): xterm's modifyOtherKeys
// (CSI 27 ; modifiers ; code ~) and the CSI u form that xterm and kitty send
// (CSI code[:shifted[:base]] [; modifiers[:event] [; text]] u). A key reported so
// means what it says: CSI 27;5;99~ is Ctrl+C, CSI 53u the digit 5, CSI 13u Enter.
namespace console::terminal_keys {

// The keys that a control sequence with these parameter bytes and this final byte
// stands for; none when it reports no key or a key that types nothing (arrows, function
// keys, releases, Super and Hyper combinations).
std::vector<Key> extended_key(std::u32string_view parameters, char32_t final);

}  // namespace console::terminal_keys
