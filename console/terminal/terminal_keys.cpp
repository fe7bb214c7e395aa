#include "terminal_keys.hpp"

#include "console/cp1252.hpp"

namespace console::terminal_keys {
namespace {

Key make(Key::Kind kind, char32_t byte = 0) { return Key{kind, static_cast<unsigned char>(byte)}; }

}  // namespace

std::optional<Key> typed(char32_t c) {
  switch (c) {
    case 27:
      return make(Key::Kind::escape);
    case 13:
    case 10:
      return make(Key::Kind::enter, c);
    case 8:
    case 127:
      return make(Key::Kind::backspace, c);
    case 26:
    case 4:
      return make(Key::Kind::end_of_input, c);
    case 3:
    case 28:
      return make(Key::Kind::break_key, c);
    default:
      break;
  }
  if (c < 32) return std::nullopt;
  // The C1 controls have no byte in Windows-1252.
  if (auto byte = cp1252::from_unicode(c)) return make(Key::Kind::text, *byte);
  return std::nullopt;
}

std::optional<char32_t> keypad_character(char32_t final) {
  for (const KeypadKey& k : kKeypadKeys) {
    if (static_cast<char32_t>(k.final) == final) return k.character;
  }
  return std::nullopt;
}

std::optional<Edit> editor_code(const Key& key) {
  switch (key.kind) {
    case Key::Kind::text:
      return Edit::character(key.byte);
    case Key::Kind::enter:
      return Edit::end_line();
    case Key::Kind::backspace:
      return Edit::erase();
    case Key::Kind::end_of_input:
      return Edit::end_input();
    case Key::Kind::break_key:
      return Edit::break_off();
    case Key::Kind::escape:
      break;
  }
  return std::nullopt;
}

bool closes_inactive(const Key& key) {
  switch (key.kind) {
    case Key::Kind::enter:
    case Key::Kind::escape:
    case Key::Kind::break_key:
    case Key::Kind::end_of_input:
      return true;
    case Key::Kind::text:
      return key.byte == 'q' || key.byte == 'Q';
    case Key::Kind::backspace:
      break;
  }
  return false;
}

}  // namespace console::terminal_keys
