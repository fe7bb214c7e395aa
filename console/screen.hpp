#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>

namespace console {

// The console's 80x25 screen: cells of Windows-1252 bytes, a cursor, tab stops every
// 8 columns, wrap straight after column 80 and scroll with nothing kept above the top
// row. It also keeps the view, the part of the screen that a smaller window shows.
//
// Rows and columns are counted from 0 here; the player counts them from 1.
class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  static constexpr int kTabWidth = 8;

  struct Position {
    int row = 0;
    int col = 0;
    friend bool operator==(const Position&, const Position&) = default;
  };

  Screen();

  // Puts the bytes at the cursor, one after the other, then brings the view to the
  // cursor.
  void write(std::string_view bytes);
  void clear();

  unsigned char cell(int row, int col) const { return cells_[row][col]; }
  // One row as a string of 80 bytes, blanks included.
  std::string row(int r) const;
  // The same bytes where they stand, valid until the next change.
  std::string_view cells(int r) const {
    return {reinterpret_cast<const char*>(cells_[r].data()), kCols};
  }
  Position cursor() const { return cursor_; }

  // Bells written since the last call; the screen itself never changes for a bell.
  int take_bells();

  using Rows = std::bitset<kRows>;
  // The rows whose cells have changed since the last call, so that whoever draws the
  // screen redraws only those. A scroll or a clear changes every row.
  Rows take_changed_rows();

  // The window's size in cells. A window at least 80x25 shows the whole screen.
  void set_view_size(int rows, int cols);
  // The least move of the view that shows the cursor's cell.
  void follow_cursor();
  // The player's own scrolling: the view's top left cell at `origin`, as near as the
  // screen's edges allow. The cursor may be out of sight until the next write or wait.
  void move_view(Position origin);
  Position view_origin() const { return view_origin_; }
  int view_rows() const { return view_rows_; }
  int view_cols() const { return view_cols_; }

 private:
  // One byte at the cursor, for the bytes that do more than fill a cell.
  void put(unsigned char byte);
  void line_advance();
  void tab();
  void check_invariants() const;

  std::array<std::array<unsigned char, kCols>, kRows> cells_;
  Position cursor_;
  int bells_ = 0;
  Rows changed_;
  int view_rows_ = kRows;
  int view_cols_ = kCols;
  Position view_origin_;
};

}  // namespace console
