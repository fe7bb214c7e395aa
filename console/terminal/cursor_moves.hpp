#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "drawing_strings.hpp"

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
  // A way there, the bytes it takes.
  struct Way {
    std::string bytes;
    bool found = false;
  };
  void consider(Way& best, std::string bytes) const;
  void consider(Way& best, const std::string& prefix, const std::string& expanded) const;
  void along_row(Way& best, const std::string& prefix, int row, int from, int to,
                 const ShownCells& shown, bool parameterized) const;
  std::string rows(int from, int to, bool parameterized) const;

  const DrawingStrings& s_;
};

}  // namespace console::terminal
