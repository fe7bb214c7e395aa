#include "terminal_keys.hpp"

#include "console/cp1252.hpp"
#include "curses.hpp"

namespace console::terminal_keys {
namespace {

constexpr std::uint32_t kEscape = 27;

Key make(Key::Kind kind, unsigned char byte = 0) { return Key{kind, byte}; }

// ECMA-48's byte classes: a sequence goes on over parameter and intermediate bytes and
// ends with its final byte.
bool continues_sequence(std::uint32_t c) { return c >= 0x20 && c <= 0x3F; }
bool ends_sequence(std::uint32_t c) { return c >= 0x40 && c <= 0x7E; }

// The character of the keypad key whose SS3 sequence ends with `final`, or 0.
char32_t keypad_character(std::uint32_t final) {
  for (const KeypadKey& k : kKeypadKeys) {
    if (static_cast<unsigned char>(k.sequence.back()) == final) return k.character;
  }
  return 0;
}

}  // namespace

void Decoder::name_keypad_key(std::uint32_t code, char32_t character) {
  keypad_names_[code] = character;
}

std::vector<Key> Decoder::feed(bool named, std::uint32_t value) {
  std::vector<Key> out;
  if (named) {
    // A named key is whole by itself: whatever sequence was being swallowed is over.
    if (state_ == State::escape) out.push_back(make(Key::Kind::escape));
    state_ = State::ground;
    if (auto k = keypad_names_.find(value); k != keypad_names_.end()) {
      character(k->second, out);
      return out;
    }
    switch (value) {
      case KEY_ENTER:
        out.push_back(make(Key::Kind::enter));
        break;
      case KEY_BACKSPACE:
        out.push_back(make(Key::Kind::backspace));
        break;
      case KEY_RESIZE:
        out.push_back(make(Key::Kind::resize));
        break;
      default:
        break;
    }
    return out;
  }

  switch (state_) {
    case State::ground:
      character(value, out);
      break;
    case State::escape:
      if (value == '[') {
        state_ = State::csi;
      } else if (value == 'O') {
        state_ = State::ss3;
      } else {
        // Escape and then an ordinary key: two keys, as Alt+key is sent by most
        // terminals.
        out.push_back(make(Key::Kind::escape));
        state_ = State::ground;
        character(value, out);
      }
      break;
    case State::ss3:
      if (const char32_t key = keypad_character(value)) {
        state_ = State::ground;
        character(key, out);
        break;
      }
      [[fallthrough]];
    case State::csi:
      if (ends_sequence(value)) {
        state_ = State::ground;
      } else if (!continues_sequence(value)) {
        // Not a sequence after all: the key counts as typed.
        state_ = State::ground;
        character(value, out);
      }
      break;
  }
  return out;
}

std::vector<Key> Decoder::idle() {
  std::vector<Key> out;
  if (state_ == State::escape) out.push_back(make(Key::Kind::escape));
  // A sequence cut short stays cut short: what comes later is typed anew.
  state_ = State::ground;
  return out;
}

void Decoder::character(std::uint32_t c, std::vector<Key>& out) {
  switch (c) {
    case kEscape:
      state_ = State::escape;
      return;
    case 13:
    case 10:
      out.push_back(make(Key::Kind::enter, static_cast<unsigned char>(c)));
      return;
    case 8:
    case 127:
      out.push_back(make(Key::Kind::backspace, static_cast<unsigned char>(c)));
      return;
    case 26:
    case 4:
      out.push_back(make(Key::Kind::end_of_input, static_cast<unsigned char>(c)));
      return;
    case 3:
    case 28:
      out.push_back(make(Key::Kind::break_key, static_cast<unsigned char>(c)));
      return;
    default:
      break;
  }
  // Tab and the other controls mean nothing to a line. A character that Windows-1252
  // lacks could not be shown in a cell, so it is not taken either; the C1 controls have
  // no byte there.
  if (c < 32) return;
  if (auto byte = cp1252::from_unicode(static_cast<char32_t>(c))) {
    out.push_back(make(Key::Kind::text, *byte));
  }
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
    case Key::Kind::resize:
      break;
  }
  return std::nullopt;
}

bool closes_inactive(const Key& key) {
  switch (key.kind) {
    case Key::Kind::enter:
    case Key::Kind::escape:
      return true;
    case Key::Kind::text:
      return key.byte == 'q' || key.byte == 'Q';
    case Key::Kind::break_key:
      return key.byte == 3;
    case Key::Kind::end_of_input:
      return key.byte == 4;
    case Key::Kind::backspace:
    case Key::Kind::resize:
      break;
  }
  return false;
}

}  // namespace console::terminal_keys
