#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "capabilities.hpp"

namespace console::terminal {

// A cell of the terminal, counted from 0 at its top left corner.
struct Cell {
  int row = 0;
  int col = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// What the terminal shows, for a move that would print some of it again: printing the
// cells between two places moves the cursor over them as well as a control does.
class ShownCells {
 public:
  virtual ~ShownCells() = default;
  // The bytes that print cells [from, to) of `row` as they stand, or nullopt where
  // some of them are not known.
  virtual std::optional<std::size_t> reprint_size(int row, int from, int to) const = 0;
  virtual void reprint(std::string& out, int row, int from, int to) const = 0;
};

// The fewest bytes the description offers from one cell to another: addressing, or a
// carriage return, rows down or up, tabs, backspaces, the cells in between printed
// again, a row or a column address, a count of columns. Rows moved down with a line
// feed stay above the terminal's last row, so that none scrolls.
class CursorMoves {
 public:
  explicit CursorMoves(const DrawingStrings& strings) : s_(strings) {}

  // Appends the move from `from` (nullopt: where the cursor is is not known) to `to`.
  void move(std::string& out, std::optional<Cell> from, Cell to, const ShownCells& shown) const;

 private:
  // What a way begins with: a carriage return or not, then rows moved, a string for one
  // row `steps` times or an address.
  struct Start {
    bool cr = false;
    const std::string* step = nullptr;
    int steps = 0;
    std::string address = {};
  };
  // A way there: its start, then what moves along the row, or a move of its own. Ways
  // are weighed by their size and only the shortest is put together, once.
  struct Way {
    enum class Along { none, reprint, tabs, text, left };
    Start start = {};
    Along along = Along::none;
    int row = 0, from = 0, to = 0;  // the cells printed again: [from, to) of `row`
    int count = 0;                  // tabs, or columns left
    std::string text = {};          // an address or a count of columns, worked out
    std::size_t size = 0;
  };
  std::size_t size_of(const Start& start) const;
  void consider(std::optional<Way>& best, Way way) const;
  void along_row(std::optional<Way>& best, const Start& start, int row, int from, int to,
                 const ShownCells& shown, bool parameterized) const;
  std::optional<Start> rows(int from, int to, bool parameterized) const;
  void append(std::string& out, const Way& way, const ShownCells& shown) const;

  const DrawingStrings& s_;
};

}  // namespace console::terminal
