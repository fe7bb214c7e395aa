#include "extended_keys.hpp"

#include <array>
#include <optional>

namespace console::terminal_keys {
namespace {

// A parameter that is absent, or too large to be a key or a set of modifiers.
constexpr char32_t kAbsent = 0xFFFFFFFF;
constexpr char32_t kLargest = 0x10FFFF;

// Up to three fields of up to three numbers each; the rest is never needed.
using Field = std::array<char32_t, 3>;
using Fields = std::array<Field, 3>;

std::optional<Fields> parse(std::u32string_view parameters) {
  Fields fields;
  for (Field& f : fields) f.fill(kAbsent);
  std::size_t field = 0, part = 0;
  for (char32_t c : parameters) {
    if (c == ';') {
      ++field;
      part = 0;
    } else if (c == ':') {
      ++part;
    } else if (c >= '0' && c <= '9') {
      if (field >= fields.size() || part >= Field().size()) continue;
      char32_t& v = fields[field][part];
      v = v == kAbsent ? 0 : v;
      v = v > kLargest ? v : v * 10 + (c - '0');
    } else {
      // A private parameter ('<', '=', '>', '?') or anything else: a report of some
      // other kind, such as the keyboard flags in kitty's reply CSI ? flags u.
      return std::nullopt;
    }
  }
  return fields;
}

char32_t value_or(char32_t v, char32_t otherwise) { return v == kAbsent ? otherwise : v; }

// kitty reports the keys of the numeric keypad under codes of their own in the private
// use area, KP_0 (57399) to KP_SEPARATOR (57416); the other codes there are keys that
// type nothing (F13 and up, media keys, modifiers on their own).
constexpr char32_t kKeypadFirst = 57399;
constexpr std::u32string_view kKeypadCharacters = U"0123456789./*-+\r=,";
constexpr char32_t kPrivateFirst = 0xE000;
constexpr char32_t kPrivateLast = 0xF8FF;

struct Modifiers {
  bool shift, alt, ctrl, other;
};

Modifiers modifiers(char32_t reported) {
  // The parameter is 1 + a bit mask: 1 Shift, 2 Alt, 4 Ctrl, 8 Super, 16 Hyper, 32 Meta,
  // 64 Caps Lock, 128 Num Lock.
  const char32_t m = reported == kAbsent || reported == 0 ? 0 : reported - 1;
  return {(m & 1) != 0, (m & (2 | 32)) != 0, (m & 4) != 0, (m & (8 | 16)) != 0};
}

// The character that Ctrl with `c` types, as terminals send it in the plain encoding.
std::optional<char32_t> with_ctrl(char32_t c) {
  if (c < 0x20 || c == 0x7F) return c;  // Enter, Tab, Backspace, Escape stay themselves
  if (c == ' ') return 0;
  if (c == '?') return 0x7F;
  if (c >= 'a' && c <= 'z') return c - 'a' + 1;
  if (c >= '@' && c <= '_') return c - '@';
  return std::nullopt;
}

// `shifted` is the key with Shift, where the terminal reports it, or kAbsent.
std::vector<Key> key(char32_t code, char32_t shifted, Modifiers mods) {
  if (mods.other || code == kAbsent) return {};
  char32_t c = code;
  if (c >= kKeypadFirst && c < kKeypadFirst + kKeypadCharacters.size()) {
    c = kKeypadCharacters[c - kKeypadFirst];
  } else if (c >= kPrivateFirst && c <= kPrivateLast) {
    return {};
  }
  if (mods.shift) {
    if (shifted != kAbsent) {
      c = shifted;
    } else if (c >= 'a' && c <= 'z') {
      c = c - 'a' + 'A';
    }
  }
  if (mods.ctrl) {
    const std::optional<char32_t> control = with_ctrl(c);
    if (!control) return {};
    c = *control;
  }
  std::vector<Key> out;
  // Alt and Meta come as an Escape before the key, as in the plain encoding.
  if (mods.alt) out.push_back(Escape{});
  if (auto k = typed(c)) out.push_back(*k);
  return out;
}

}  // namespace

std::vector<Key> extended_key(std::u32string_view parameters, char32_t final) {
  if (final != '~' && final != 'u') return {};
  const std::optional<Fields> fields = parse(parameters);
  if (!fields) return {};
  const Fields& f = *fields;
  if (final == '~') {
    if (f[0][0] != 27) return {};  // a function key: CSI 15~ is F5
    return key(f[2][0], kAbsent, modifiers(f[1][0]));
  }
  // The event type: 1 press, 2 repeat, 3 release.
  if (value_or(f[1][1], 1) == 3) return {};
  if (f[2][0] != kAbsent) {
    // The text the key types, when the terminal reports it: that is what it means.
    std::vector<Key> out;
    for (char32_t c : f[2]) {
      if (c == kAbsent) continue;
      if (auto k = typed(c); k && is_character(*k)) out.push_back(*k);
    }
    return out;
  }
  return key(f[0][0], f[0][1], modifiers(f[1][0]));
}

}  // namespace console::terminal_keys
