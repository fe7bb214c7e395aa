#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// A terminal of the tests' own, for checking what bytes make a terminal show: cells
// of one column each, with reverse video, carrying out ECMA-48's controls and DEC's
// modes as xterm does, for the ones a screen is drawn with. Anything else stops the
// test that sent it (unknown() says what it was).
class Ecma48Terminal {
 public:
  struct Cell {
    char32_t c = U' ';
    bool reverse = false;
    friend bool operator==(const Cell&, const Cell&) = default;
    friend void PrintTo(const Cell& cell, std::ostream* os) {
      *os << "U+" << std::hex << static_cast<unsigned>(cell.c) << std::dec
          << (cell.reverse ? " reverse" : "");
    }
  };
  // `wrap_deferred`: after the last column the cursor wraps only when the next
  // character comes (xenl), not at once.
  Ecma48Terminal(int rows, int cols, bool wrap_deferred);

  void feed(std::string_view bytes);
  // Every cell as something else than a blank, as a terminal that a program drew on.
  void scribble();

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  const Cell& at(int row, int col) const { return cells_[row][col]; }
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  bool cursor_visible() const { return cursor_visible_; }
  int bells() const { return bells_; }
  bool margins_whole() const { return top_ == 0 && bottom_ == rows_ - 1; }
  // The first thing fed that this terminal does not carry out; empty when none.
  const std::string& unknown() const { return unknown_; }

 private:
  void print(char32_t c);
  void control(unsigned char c);
  void escape(char final);
  void csi(std::string_view params, char final);
  void line_feed();
  void scroll_up(int n);
  void scroll_down(int n);
  void erase(int row, int from, int to);
  void go(int row, int col);
  std::vector<int> numbers(std::string_view params, int missing) const;

  int rows_;
  int cols_;
  bool wrap_deferred_;
  std::vector<std::vector<Cell>> cells_;
  int row_ = 0;
  int col_ = 0;
  bool pending_wrap_ = false;
  bool autowrap_ = true;
  bool reverse_ = false;
  bool cursor_visible_ = true;
  int top_ = 0;
  int bottom_;
  int bells_ = 0;
  std::string unknown_;
  // A sequence under way: what has come of it.
  std::string sequence_;
  char32_t utf8_ = 0;
  int utf8_left_ = 0;
};
