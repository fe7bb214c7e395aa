/*
 * Turns a stream of bytes into a grid of cells and a cursor that a test can compare with what it
 * expects. feed() gathers an escape sequence in sequence_ until it is complete, then hands it to
 * escape() or csi(); other bytes go to control() or, once decoded, to print(). These share the
 * cursor, the margins top_ and bottom_ (0-based, both inclusive) and pending_wrap_. Half-received
 * sequences and characters stay in members, so input may be split anywhere between calls of
 * feed(). unknown_ keeps the first refusal, and feeding goes on after it.
 */
#include "ecma48_terminal.hpp"

#include <algorithm>
#include <cstdlib>

Ecma48Terminal::Ecma48Terminal(int rows, int cols, bool wrap_deferred)
    : rows_(rows),
      cols_(cols),
      wrap_deferred_(wrap_deferred),
      cells_(rows, std::vector<Cell>(cols)),
      bottom_(rows - 1) {}

void Ecma48Terminal::scribble() {
  // Letters run on diagonally, so a cell differs from its neighbours and a shift by one row or
  // column shows.
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < cols_; ++c)
      cells_[r][c] = {static_cast<char32_t>(U'a' + (r + c) % 26), (c % 3) == 0};
  }
}

void Ecma48Terminal::feed(std::string_view bytes) {
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (!sequence_.empty()) {
      sequence_ += ch;
      const char kind = sequence_.size() > 1 ? sequence_[1] : '\0';
      if (sequence_.size() == 2 && kind != '[' && kind != ']' && kind != '(' && kind != ')') {
        escape(kind);
        sequence_.clear();
      } else if (kind == '[' && sequence_.size() > 2 && b >= 0x40 && b <= 0x7E) {
        // Drops ESC, [ and the final byte: "ESC [6;8H" passes "6;8". The view points into
        // sequence_, so clearing must wait until csi() returns.
        csi(std::string_view(sequence_).substr(2, sequence_.size() - 3), ch);
        sequence_.clear();
      } else if (kind == ']' && (b == 0x07 || sequence_.ends_with("\x1b\\"))) {
        sequence_.clear();
      } else if ((kind == '(' || kind == ')') && sequence_.size() == 3) {
        sequence_.clear();
      }
      continue;
    }
    if (b == 0x1B) {
      sequence_ = "\x1b";
    } else if (b < 0x20 || b == 0x7F) {
      control(b);
    } else if (utf8_left_ > 0 && (b & 0xC0) == 0x80) {
      // Each continuation byte adds six bits: for £, C2 leaves 0x02 and A3 makes it 0xA3.
      utf8_ = (utf8_ << 6) | (b & 0x3F);
      if (--utf8_left_ == 0) print(utf8_);
    } else if (b < 0x80) {
      print(b);
    } else if ((b & 0xE0) == 0xC0) {
      utf8_ = b & 0x1F;
      utf8_left_ = 1;
    } else if ((b & 0xF0) == 0xE0) {
      utf8_ = b & 0x0F;
      utf8_left_ = 2;
    } else if (unknown_.empty()) {
      unknown_ = "a byte that begins no UTF-8";
    }
  }
}

void Ecma48Terminal::print(char32_t c) {
  // The wrap owed by a character in the last column happens here, before the new one is stored;
  // moving the cursor or erasing in between cancels it.
  if (pending_wrap_) {
    pending_wrap_ = false;
    col_ = 0;
    line_feed();
  }
  cells_[row_][col_] = {c, reverse_};
  if (col_ + 1 < cols_) {
    ++col_;
  } else if (autowrap_ && wrap_deferred_) {
    pending_wrap_ = true;
  } else if (autowrap_) {
    col_ = 0;
    line_feed();
  }
}

void Ecma48Terminal::control(unsigned char c) {
  switch (c) {
    case '\a':
      ++bells_;
      return;
    case '\b':
      if (col_ > 0) --col_;
      break;
    case '\t':
      // Stops lie every eight columns: from column 5 to 8, from 8 to 16, and at most to the last
      // column.
      col_ = std::min(cols_ - 1, (col_ / 8 + 1) * 8);
      break;
    case '\n':
      line_feed();
      break;
    case '\r':
      col_ = 0;
      break;
    default:
      if (unknown_.empty()) unknown_ = "the control " + std::to_string(c);
      return;
  }
  // The bell returned earlier, so it leaves a pending wrap standing.
  pending_wrap_ = false;
}

void Ecma48Terminal::escape(char final) {
  switch (final) {
    case 'D':
      line_feed();
      break;
    case 'M':
      if (row_ == top_) {
        scroll_down(1);
      } else if (row_ > 0) {
        --row_;
      }
      break;
    default:
      if (unknown_.empty()) unknown_ = std::string("ESC ") + final;
      return;
  }
  pending_wrap_ = false;
}

std::vector<int> Ecma48Terminal::numbers(std::string_view params, int missing) const {
  std::vector<int> out;
  std::size_t at = 0;
  // With <=, empty parameters still give one element, so csi() can read n[0] unchecked; "5;" gives
  // 5 and `missing`.
  while (at <= params.size()) {
    const std::size_t end = std::min(params.find(';', at), params.size());
    const std::string_view n = params.substr(at, end - at);
    out.push_back(n.empty() ? missing : std::atoi(std::string(n).c_str()));
    at = end + 1;
  }
  return out;
}

void Ecma48Terminal::csi(std::string_view params, char final) {
  if (!params.empty() && params[0] == '?') {
    for (int mode : numbers(params.substr(1), 0)) {
      const bool on = final == 'h';
      if (mode == 25) cursor_visible_ = on;
      if (mode == 7) autowrap_ = on;
    }
    return;
  }
  const std::vector<int> n = numbers(params, 0);
  const int first = n[0] == 0 ? 1 : n[0];
  switch (final) {
    case 'A':
      // A cursor at or below the top margin stops there; one above it can go on to row 0.
      go(std::max(row_ - first, top_ <= row_ ? top_ : 0), col_);
      return;
    case 'B':
      go(std::min(row_ + first, row_ <= bottom_ ? bottom_ : rows_ - 1), col_);
      return;
    case 'C':
      go(row_, col_ + first);
      return;
    case 'D':
      go(row_, col_ - first);
      return;
    case 'G':
      go(row_, first - 1);
      return;
    case 'd':
      go(first - 1, col_);
      return;
    case 'H':
      go(first - 1, (n.size() > 1 && n[1] > 0 ? n[1] : 1) - 1);
      return;
    case 'J':
      if (n[0] == 2) {
        for (int r = 0; r < rows_; ++r) erase(r, 0, cols_ - 1);
      } else {
        erase(row_, col_, cols_ - 1);
        for (int r = row_ + 1; r < rows_; ++r) erase(r, 0, cols_ - 1);
      }
      return;
    case 'K':
      erase(row_, col_, cols_ - 1);
      return;
    case 'S':
      scroll_up(first);
      return;
    case '@': {
      std::vector<Cell>& line = cells_[row_];
      line.insert(line.begin() + col_, first, Cell{});
      // Cuts off the cells pushed past the right edge, which keeps the row at cols_ cells.
      line.resize(cols_);
      pending_wrap_ = false;
      return;
    }
    case 'r':
      top_ = first - 1;
      // "1;24" on 25 rows gives top_ 0 and bottom_ 23; a missing or zero bottom means the last
      // row.
      bottom_ = (n.size() > 1 && n[1] > 0 ? n[1] : rows_) - 1;
      go(0, 0);
      return;
    case 'm':
      for (int p : n) reverse_ = p == 7 ? true : p == 0 || p == 27 ? false : reverse_;
      return;
    default:
      if (unknown_.empty()) unknown_ = std::string("CSI ") + std::string(params) + final;
  }
}

void Ecma48Terminal::line_feed() {
  // Below the margins the cursor moves down without scrolling and stays on the last row.
  if (row_ == bottom_) {
    scroll_up(1);
  } else if (row_ + 1 < rows_) {
    ++row_;
  }
}

void Ecma48Terminal::scroll_up(int n) {
  for (int i = 0; i < n; ++i) {
    // Removing first and then inserting at bottom_ returns the rows below the margin to their
    // places and keeps the row count.
    cells_.erase(cells_.begin() + top_);
    cells_.insert(cells_.begin() + bottom_, std::vector<Cell>(cols_));
  }
}

void Ecma48Terminal::scroll_down(int n) {
  for (int i = 0; i < n; ++i) {
    cells_.erase(cells_.begin() + bottom_);
    cells_.insert(cells_.begin() + top_, std::vector<Cell>(cols_));
  }
}

void Ecma48Terminal::erase(int row, int from, int to) {
  for (int c = from; c <= to; ++c) cells_[row][c] = Cell{};
  pending_wrap_ = false;
}

void Ecma48Terminal::go(int row, int col) {
  row_ = std::clamp(row, 0, rows_ - 1);
  col_ = std::clamp(col, 0, cols_ - 1);
  pending_wrap_ = false;
}
