#pragma once

// The bytes of ECMA-48 (the standard of escape sequences that terminals follow) that
// the key decoder goes by.
namespace console::terminal_keys::ecma48 {

constexpr char32_t kEscape = 0x1B;
constexpr char32_t kBell = 0x07;
constexpr char32_t kCsi = 0x9B;  // the C1 forms of CSI, SS3 and ST
constexpr char32_t kSs3 = 0x8F;
constexpr char32_t kStringTerminator = 0x9C;
constexpr bool is_c1(char32_t u) { return u >= 0x80 && u <= 0x9F; }
constexpr bool is_intermediate(char32_t u) { return u >= 0x20 && u <= 0x2F; }
// Parameter bytes (0x30..0x3F) and intermediate bytes, which a CSI or SS3 goes on over.
constexpr bool goes_on_sequence(char32_t u) { return u >= 0x20 && u <= 0x3F; }
constexpr bool is_final(char32_t u) { return u >= 0x40 && u <= 0x7E; }
// DCS, SOS, OSC, PM, APC as C1 controls, and as the byte after ESC.
constexpr bool begins_string(char32_t u) {
  return u == 0x90 || u == 0x98 || u == 0x9D || u == 0x9E || u == 0x9F;
}
constexpr bool begins_string_after_escape(char32_t u) {
  return u == 'P' || u == 'X' || u == ']' || u == '^' || u == '_';
}

}  // namespace console::terminal_keys::ecma48
