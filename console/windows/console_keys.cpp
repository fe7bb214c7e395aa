#include "console_keys.hpp"

#include "console/cp1252.hpp"

namespace console::windows::console_keys {
namespace {

constexpr wchar_t kCtrlC = 3;
constexpr wchar_t kBackspace = 8;
constexpr wchar_t kEnter = 13;
constexpr wchar_t kCtrlZ = 26;
constexpr wchar_t kEscape = 27;

// The character the record carries, where it counts: a key pressed, or the Alt key
// let go with the character of an Alt code.
std::optional<wchar_t> character_of(const KEY_EVENT_RECORD& key) {
  if (key.bKeyDown) return key.uChar.UnicodeChar;
  if (key.wVirtualKeyCode == VK_MENU && key.uChar.UnicodeChar != 0) return key.uChar.UnicodeChar;
  return std::nullopt;
}

}  // namespace

std::optional<Edit> edit_of(const KEY_EVENT_RECORD& key) {
  const std::optional<wchar_t> c = character_of(key);
  if (!c) return std::nullopt;
  // Ctrl+Break types no character of its own.
  if (key.wVirtualKeyCode == VK_CANCEL) return Edit::break_off();
  switch (*c) {
    case kEnter:
      return Edit::end_line();
    case kBackspace:
      return Edit::erase();
    case kCtrlZ:
      return Edit::end_input();
    case kCtrlC:
      return Edit::break_off();
    default:
      break;
  }
  if (*c < 32) return std::nullopt;
  // A surrogate is half of a character that Windows-1252 cannot have.
  if (const auto byte = cp1252::from_unicode(*c)) return Edit::character(*byte);
  return std::nullopt;
}

bool closes_inactive(const KEY_EVENT_RECORD& key) {
  const std::optional<wchar_t> c = character_of(key);
  if (!c) return false;
  if (*c == kEscape || *c == L'q') return true;
  const std::optional<Edit> edit = edit_of(key);
  return edit && edit->kind != Edit::Kind::character && edit->kind != Edit::Kind::erase;
}

}  // namespace console::windows::console_keys
