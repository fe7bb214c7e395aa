// What the console's key records mean to the game, record by record.

#include "console/windows/console_keys.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

using console::Edit;
using console::windows::console_keys::closes_inactive;
using console::windows::console_keys::edit_of;

// A record as the console would deliver it, one press at a time; the scan code stays 0. Characters
// typed without a key of their own pass 0 as `virtual_key`.
KEY_EVENT_RECORD record(WORD virtual_key, wchar_t c, bool down = true, DWORD state = 0) {
  KEY_EVENT_RECORD k{};
  k.bKeyDown = down;
  k.wRepeatCount = 1;
  k.wVirtualKeyCode = virtual_key;
  k.uChar.UnicodeChar = c;
  k.dwControlKeyState = state;
  return k;
}

// Runs each record through both functions, as the two answers are independent: Escape is no edit
// yet closes the inactive console, a digit is an edit and does not close it, and q does both.
// Characters are expected as Windows-1252 bytes, so the euro sign U+20AC becomes 0x80. Releases
// give nothing, except that of Alt when it carries a character, as after Alt+0163.
TEST(ConsoleKeys, EachRecordIsTheEditItStandsFor) {
  const struct {
    const char* name;
    KEY_EVENT_RECORD key;
    // nullopt where the record must leave the typed line alone.
    std::optional<Edit> edit;
    bool closes;
  } cases[] = {
      {"a digit", record('4', L'4'), Edit::character('4'), false},
      {"q", record('Q', L'q'), Edit::character('q'), true},
      {"a blank", record(VK_SPACE, L' '), Edit::character(' '), false},
      {"\u00e8, which Windows-1252 has", record(0, L'\u00e8'), Edit::character(0xE8), false},
      {"the euro sign, at 0x80", record(0, L'\u20ac'), Edit::character(0x80), false},
      {"a character Windows-1252 lacks", record(0, L'\u0416'), std::nullopt, false},
      {"half of a character beyond the BMP", record(0, L'\xD83D'), std::nullopt, false},
      {"Enter", record(VK_RETURN, L'\r'), Edit::end_line(), true},
      {"Ctrl+M", record('M', L'\r', true, LEFT_CTRL_PRESSED), Edit::end_line(), true},
      {"Backspace", record(VK_BACK, L'\b'), Edit::erase(), false},
      {"Ctrl+H", record('H', L'\b', true, LEFT_CTRL_PRESSED), Edit::erase(), false},
      {"Ctrl+Z", record('Z', 26, true, LEFT_CTRL_PRESSED), Edit::end_input(), true},
      {"Ctrl+C", record('C', 3, true, RIGHT_CTRL_PRESSED), Edit::break_off(), true},
      {"Ctrl+Break", record(VK_CANCEL, 0, true, LEFT_CTRL_PRESSED), Edit::break_off(), true},
      {"Tab", record(VK_TAB, L'\t'), std::nullopt, false},
      {"Escape", record(VK_ESCAPE, 27), std::nullopt, true},
      {"an arrow", record(VK_LEFT, 0), std::nullopt, false},
      {"Shift alone", record(VK_SHIFT, 0), std::nullopt, false},
      {"a digit let go", record('4', L'4', false), std::nullopt, false},
      {"Enter let go", record(VK_RETURN, L'\r', false), std::nullopt, false},
      {"Alt let go after Alt+0163", record(VK_MENU, L'\u00a3', false), Edit::character(0xA3),
       false},
      {"Alt let go alone", record(VK_MENU, 0, false), std::nullopt, false},
  };
  for (const auto& c : cases) {
    // Names the row in a failure's message, since all the rows share the two checks below; these
    // are EXPECTs, so one wrong row does not hide the next.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(edit_of(c.key), c.edit);
    EXPECT_EQ(closes_inactive(c.key), c.closes);
  }
}

}  // namespace
