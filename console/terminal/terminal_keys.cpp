/*
 * Turns single characters and keypad finals into keys or characters, and tells which keys close
 * the inactive console. The functions keep no state, so each answer rests on the argument alone.
 */
#include "terminal_keys.hpp"

#include "console/cp1252.hpp"

namespace console::terminal_keys {
std::optional<Key> typed(char32_t c) {
  switch (c) {
    case 27:
      return Escape{};
    case 13:
    case 10:
      return Edit::end_line();
    case 8:
    case 127:
      return Edit::erase();
    case 4:
      return Edit::end_input();
    case 26:
      return Suspend{};
    case 12:
      return Redraw{};
    case 3:
    case 28:
      return Edit::break_off();
    default:
      break;
  }
  // Controls without a case above, such as Tab (9), stop here and never reach the Windows-1252
  // lookup.
  if (c < 32) return std::nullopt;
  // The C1 controls have no byte in Windows-1252.
  if (auto byte = cp1252::from_unicode(c)) return Edit::character(*byte);
  return std::nullopt;
}

std::optional<char32_t> keypad_character(char32_t final) {
  for (const KeypadKey& k : kKeypadKeys) {
    // A final of 'M' yields 13, which typed() turns into the end of a line.
    if (static_cast<char32_t>(k.final) == final) return k.character;
  }
  return std::nullopt;
}

bool closes_inactive(const Key& key) {
  if (std::holds_alternative<Escape>(key)) return true;
  const Edit* edit = std::get_if<Edit>(&key);
  // Suspend and Redraw hold no Edit and so end here.
  if (edit == nullptr) return false;
  switch (edit->kind) {
    case Edit::Kind::end_line:
    case Edit::Kind::break_off:
    case Edit::Kind::end_input:
      return true;
    case Edit::Kind::character:
      return edit->byte == 'q' || edit->byte == 'Q';
    case Edit::Kind::erase:
      break;
  }
  return false;
}

}  // namespace console::terminal_keys
