#pragma once

// The screen worked out another way than the screen model works it: an endless sheet
// of 80-column rows that is written from the top down and never scrolls. Nothing moves
// the cursor up the sheet, so the screen is always the 25 rows that end at the
// cursor's row (the first 25 while the cursor is in them), and a row that has left
// the screen can never change again: the sheet keeps only the rows shown, each in the
// slot of its number modulo 25, where the row that comes in at the bottom takes the
// place of the one that went.

#include <algorithm>
#include <array>
#include <bitset>
#include <string_view>
#include <utility>

#include "console/screen.hpp"

namespace fuzz {

class ScreenSheet {
 public:
  // The screen as the player sees it, 80x25 with a tab stop every 8 columns, written
  // here apart from the screen model's own constants.
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  static constexpr int kTabWidth = 8;

  using Row = std::array<unsigned char, kCols>;
  using Rows = std::bitset<kRows>;

  ScreenSheet() { clear(); }

  void clear() {
    for (Row& row : slots_) row.fill(' ');
    row_ = 0;
    col_ = 0;
    touched_.set();
  }

  void write(std::string_view text) {
    for (char c : text) put(static_cast<unsigned char>(c));
  }

  // The screen's row r.
  const Row& row(int r) const { return slots_[(top() + r) % kRows]; }
  unsigned char cell(int r, int c) const { return row(r)[c]; }

  console::Screen::Position cursor() const { return {static_cast<int>(row_ - top()), col_}; }

  int take_bells() { return std::exchange(bells_, 0); }

  // The rows of the screen that may show something else since the last call: those
  // written to, and all of them when the sheet has moved under the screen.
  Rows take_touched() { return std::exchange(touched_, Rows()); }

 private:
  // The sheet's row shown in the screen's first row.
  long top() const { return std::max(0L, row_ - (kRows - 1)); }

  void put(unsigned char b) {
    switch (b) {
      case '\n':
        next_row();
        break;
      case '\r':
        col_ = 0;
        break;
      case '\t': {
        // The next multiple of the tab width, or past the edge: then the row ends.
        const int stop = (col_ / kTabWidth + 1) * kTabWidth;
        Row& row = at_cursor();
        std::fill(row.begin() + col_, row.begin() + std::min(stop, kCols), ' ');
        if (stop >= kCols) {
          next_row();
        } else {
          col_ = stop;
        }
        break;
      }
      case '\b':
        if (col_ > 0) at_cursor()[--col_] = ' ';
        break;
      case '\a':
        ++bells_;
        break;
      default:
        at_cursor()[col_] = b == 0xFF ? ' ' : b;
        if (++col_ == kCols) next_row();
        break;
    }
  }

  void next_row() {
    ++row_;
    col_ = 0;
    if (row_ >= kRows) {
      slots_[row_ % kRows].fill(' ');
      touched_.set();
    }
  }

  Row& at_cursor() {
    touched_.set(cursor().row);
    return slots_[row_ % kRows];
  }

  std::array<Row, kRows> slots_;
  long row_ = 0;  // the cursor, on the sheet
  int col_ = 0;
  int bells_ = 0;
  Rows touched_;
};

}  // namespace fuzz
