#include "painter.hpp"

#include <algorithm>
#include <cwchar>

#include "console/cp1252.hpp"

namespace console::terminal {

Painter::Painter(bool utf8) {
  const int hint_cols = static_cast<int>(kInactiveHint.size());
  pad_ = newpad(Screen::kRows, Screen::kCols);
  hint_below_ = newpad(1, hint_cols);
  hint_over_ = newpad(1, Screen::kCols);
  if (hint_below_ != nullptr && hint_over_ != nullptr) {
    mvwaddnstr(hint_below_, 0, 0, kInactiveHint.data(), hint_cols);
    wattron(hint_over_, A_REVERSE);
    mvwaddnstr(hint_over_, 0, 0, kInactiveHint.data(), hint_cols);
  }
  make_glyphs(utf8);
}

Painter::~Painter() {
  if (hint_over_ != nullptr) delwin(hint_over_);
  if (hint_below_ != nullptr) delwin(hint_below_);
  if (pad_ != nullptr) delwin(pad_);
}

void Painter::draw(Screen& model, Look look) {
  // Only the rows that changed go into the pad, so that an echo costs curses one row,
  // not the whole screen.
  const Screen::Rows changed = model.take_changed_rows();
  for (int r = 0; r < Screen::kRows; ++r) {
    if (!changed.test(r)) continue;
    std::array<cchar_t, Screen::kCols> row;
    for (int c = 0; c < Screen::kCols; ++c) row[c] = glyphs_[model.cell(r, c)];
    mvwadd_wchnstr(pad_, r, 0, row.data(), Screen::kCols);
  }
  const Screen::Position cursor = model.cursor();
  wmove(pad_, cursor.row, cursor.col);

  // stdscr stays blank: it is what a larger terminal shows around the screen.
  wnoutrefresh(stdscr);
  // The rectangle must lie on the terminal, however small it has become.
  const int rows = std::min(LINES, Screen::kRows);
  const int cols = std::min(COLS, Screen::kCols);
  if (rows > 0 && cols > 0) {
    const Screen::Position origin = model.view_origin();
    pnoutrefresh(pad_, origin.row, origin.col, 0, 0, rows - 1, cols - 1);
    if (look.inactive) {
      if (LINES > Screen::kRows) {
        const int width = std::min(COLS, static_cast<int>(kInactiveHint.size()));
        pnoutrefresh(hint_below_, 0, 0, Screen::kRows, 0, Screen::kRows, width - 1);
      } else {
        pnoutrefresh(hint_over_, 0, 0, rows - 1, 0, rows - 1, cols - 1);
      }
      // The terminal's cursor is the pad's, not the hint's.
      leaveok(newscr, FALSE);
      wmove(newscr, std::clamp(cursor.row - origin.row, 0, rows - 1),
            std::clamp(cursor.col - origin.col, 0, cols - 1));
    }
  }
  doupdate();
  if (look.cursor_shown) {
    curs_set(1);
    cursor_visible_ = true;
  }
  for (int bells = model.take_bells(); bells > 0; --bells) beep();
}

void Painter::touch_all() {
  touchwin(stdscr);
  touchwin(pad_);
  touchwin(hint_below_);
  touchwin(hint_over_);
}

void Painter::hide_cursor() {
  if (!cursor_visible_) return;
  cursor_visible_ = false;
  curs_set(0);
}

// What each byte looks like in a cell. Nothing reaches the terminal as a control
// character, and nothing that would take other than one column: those get a stand-in.
void Painter::make_glyphs(bool utf8) {
  const char32_t stand_in = utf8 ? U'\uFFFD' : U'?';
  for (int b = 0; b < 256; ++b) {
    char32_t u = cp1252::glyph(static_cast<unsigned char>(b)).value_or(stand_in);
    if (u >= 0x80 && (!utf8 || wcwidth(static_cast<wchar_t>(u)) != 1)) u = stand_in;
    const wchar_t text[2] = {static_cast<wchar_t>(u), L'\0'};
    setcchar(&glyphs_[b], text, A_NORMAL, 0, nullptr);
  }
}

}  // namespace console::terminal
