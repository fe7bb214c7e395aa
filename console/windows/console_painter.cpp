/*
 * Brings a console screen buffer into line with the screen model, a row at a time. Each draw takes
 * the model's changed rows, adds the row an old hint covered, writes them and lays the hint on
 * top. Bells, the cursor's place, the window's place and the cursor's visibility follow. The
 * hint's row and the mark for a full redraw carry over to the next draw.
 */
#include "console_painter.hpp"

#include <algorithm>
#include <array>

#include "console/cp1252.hpp"
#include "console/inactive_hint.hpp"

namespace console::windows {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// The foreground and background colours swapped.
WORD reversed(WORD attributes) {
  // Background sits in the upper four bits of the low byte, foreground in the lower four: 0x1E
  // becomes 0xE1. Bits above that byte stay as they are.
  return static_cast<WORD>((attributes & ~0xFF) | ((attributes & 0x0F) << 4) |
                           ((attributes & 0xF0) >> 4));
}

void write_cells(HANDLE buffer, const CHAR_INFO* cells, int count, int row, int col) {
  // Both corners lie inside the rectangle, so 80 cells from column 0 end at column 79.
  SMALL_RECT where{static_cast<SHORT>(col), static_cast<SHORT>(row),
                   static_cast<SHORT>(col + count - 1), static_cast<SHORT>(row)};
  WriteConsoleOutputW(buffer, cells, COORD{static_cast<SHORT>(count), 1}, COORD{0, 0}, &where);
}

}  // namespace

void ConsolePainter::draw_row(HANDLE buffer, const Screen& screen, int row) {
  std::array<CHAR_INFO, Screen::kCols> cells{};
  for (int col = 0; col < Screen::kCols; ++col) {
    const std::optional<char32_t> c = cp1252::to_unicode(screen.cell(row, col));
    // A byte without a Windows-1252 character shows as U+FFFD; the others fit in one UTF-16 unit.
    cells[col].Char.UnicodeChar = c ? static_cast<wchar_t>(*c) : kReplacement;
    cells[col].Attributes = attributes_;
  }
  write_cells(buffer, cells.data(), Screen::kCols, row, 0);
}

void ConsolePainter::draw_hint(HANDLE buffer, const Screen& screen, int row) {
  const int width = std::min<int>(screen.view_cols(), static_cast<int>(kInactiveHint.size()));
  std::array<CHAR_INFO, Screen::kCols> cells{};
  for (int i = 0; i < width; ++i) {
    cells[i].Char.UnicodeChar = static_cast<wchar_t>(kInactiveHint[i]);
    cells[i].Attributes = reversed(attributes_);
  }
  write_cells(buffer, cells.data(), width, row, screen.view_origin().col);
}

void ConsolePainter::draw(HANDLE buffer, Screen& screen, Look look) {
  Screen::Rows changed = screen.take_changed_rows();
  if (all_) changed.set();
  // A view that starts at row 5 and shows 20 rows has its hint on row 24; -1 means no hint.
  const int hint_row = look.hint ? screen.view_origin().row + screen.view_rows() - 1 : -1;
  // The row under the hint is the model's again once the hint has gone or moved.
  if (hint_row_ >= 0 && hint_row_ != hint_row) changed.set(hint_row_);
  for (int row = 0; row < Screen::kRows; ++row) {
    if (changed.test(row)) draw_row(buffer, screen, row);
  }
  // Rewriting the row has just wiped the hint off, so it is laid on again even where it has not
  // moved.
  if (hint_row >= 0 && (hint_row != hint_row_ || changed.test(hint_row))) {
    draw_hint(buffer, screen, hint_row);
  }
  hint_row_ = hint_row;
  all_ = false;

  for (int bells = screen.take_bells(); bells > 0; --bells) {
    DWORD written = 0;
    WriteConsoleW(buffer, L"\a", 1, &written, nullptr);
  }
  // Placing the cursor scrolls the window to it; the window's place is then set to the
  // model's view, which a window smaller than the screen moves by the least amount.
  SetConsoleCursorPosition(buffer, COORD{static_cast<SHORT>(screen.cursor().col),
                                         static_cast<SHORT>(screen.cursor().row)});
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(buffer, &info)) {
    const Screen::Position origin = screen.view_origin();
    if (info.srWindow.Left != origin.col || info.srWindow.Top != origin.row) {
      // The window moves without changing size: columns 0 to 59 with the origin at 20 become 20 to
      // 79.
      const SMALL_RECT window{
          static_cast<SHORT>(origin.col), static_cast<SHORT>(origin.row),
          static_cast<SHORT>(origin.col + info.srWindow.Right - info.srWindow.Left),
          static_cast<SHORT>(origin.row + info.srWindow.Bottom - info.srWindow.Top)};
      SetConsoleWindowInfo(buffer, TRUE, &window);
    }
  }
  CONSOLE_CURSOR_INFO cursor{};
  if (GetConsoleCursorInfo(buffer, &cursor) && (cursor.bVisible != 0) != look.cursor_shown) {
    cursor.bVisible = look.cursor_shown;
    SetConsoleCursorInfo(buffer, &cursor);
  }
}

}  // namespace console::windows
