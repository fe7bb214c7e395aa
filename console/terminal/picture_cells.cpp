// How the picture puts cells, erases, the hint and the cursor on the terminal.

#include <algorithm>

#include "terminal_picture.hpp"

namespace console::terminal {

void TerminalPicture::draw_hint_over(std::string& out, int row) {
  const int cols = view_cols(cols_);
  const std::string_view text = hint_.substr(0, static_cast<std::size_t>(cols));
  move_to(out, {row, 0});
  out += strings_.rev;
  put(out, row, 0, text, {});
  out += strings_.sgr0;
  unknown_rows_.set(row);
  hint_over_ = row;
  const int after = static_cast<int>(text.size());
  if (after < cols) erase_rest(out, row, after, cols - 1);
}

void TerminalPicture::draw_hint_below(std::string& out, bool wanted) {
  const std::string_view text = hint_.substr(0, static_cast<std::size_t>(cols_));
  const int row = Screen::kRows;
  move_to(out, {row, 0});
  if (wanted) {
    put(out, row, 0, text, {});
  } else {
    erase_rest(out, row, 0, static_cast<int>(text.size()) - 1);
  }
  hint_below_ = wanted;
}

// Cells [from, until] of `row` blank: erased to the end of the row, or blanks printed
// where the description cannot erase or blanks take fewer bytes.
void TerminalPicture::erase_rest(std::string& out, int row, int from, int until) {
  if (until < from) return;
  const int blanks = until - from + 1;
  // A blank or two where the cursor stands, or one blank (as a backspace's echo): fewer
  // bytes than the erase, the move back after it counted.
  const bool here = cursor_ == Cell{row, from};
  const bool few = blanks < static_cast<int>(strings_.el.size()) && (here || blanks == 1);
  if (!strings_.el.empty() && !few) {
    move_to(out, {row, from});
    out += strings_.el;
    if (row < view_rows(lines_)) {
      const int cols = view_cols(cols_);
      for (int c = from; c <= until && c < cols; ++c) shown_[row][c] = ' ';
    }
  } else {
    put(out, row, from, std::string(static_cast<std::size_t>(blanks), ' '), left_of(row, from));
  }
}

// Whether (row, col) is the terminal's last cell and the description has no way to
// write it without the terminal scrolling.
bool TerminalPicture::stays(int row, int col) const {
  return strings_.am && row == lines_ - 1 && col == cols_ - 1 &&
         (strings_.rmam.empty() || strings_.smam.empty()) && (strings_.ich1.empty() || col == 0);
}

// The cell left of (row, col) as the terminal is to show it; a blank where there is
// none.
TerminalPicture::Left TerminalPicture::left_of(int row, int col) const {
  if (col == 0) return {};
  if (row == hint_over_) {
    const auto c = static_cast<std::size_t>(col - 1);
    const bool in_hint = c < hint_.size();
    return {static_cast<unsigned char>(in_hint ? hint_[c] : ' '), in_hint};
  }
  if (row < view_rows(lines_) && col <= view_cols(cols_)) return {shown_[row][col - 1], false};
  return {};
}

// Prints `cells` from (row, col) on. The terminal's last cell, which would scroll it
// where the margin wraps, is put there as full-screen programs put it: with the wrap off, or pushed
// into place by a blank put in before it; else it is left as it was, not known.
void TerminalPicture::put(std::string& out, int row, int col, std::string_view cells, Left before) {
  move_to(out, {row, col});
  if (row < view_rows(lines_)) {
    const int cols = view_cols(cols_);
    for (std::size_t i = 0; i < cells.size() && col + static_cast<int>(i) < cols; ++i) {
      shown_[row][col + static_cast<int>(i)] = static_cast<unsigned char>(cells[i]);
    }
  }
  const int end = col + static_cast<int>(cells.size());
  const bool corner = strings_.am && row == lines_ - 1 && end >= cols_;
  const std::size_t plain = corner ? cells.size() - 1 : cells.size();
  for (std::size_t i = 0; i < plain; ++i) {
    const Glyph& g = glyphs_[static_cast<unsigned char>(cells[i])];
    out.append(g.bytes, g.size);
  }
  if (corner) {
    const Glyph& last = glyphs_[static_cast<unsigned char>(cells.back())];
    // The cell left of the last, which the blank put in moves over, printed again as
    // it is to look.
    const bool reversed = plain == 0 && before.reversed;
    const Glyph& left =
        glyphs_[plain > 0 ? static_cast<unsigned char>(cells[plain - 1]) : before.cell];
    const int last_col = end - 1;
    if (!strings_.rmam.empty() && !strings_.smam.empty()) {
      out += strings_.rmam;
      out.append(last.bytes, last.size);
      out += strings_.smam;
      cursor_.reset();
    } else if (!strings_.ich1.empty() && last_col > 0) {
      cursor_ = Cell{row, last_col};
      move_to(out, {row, last_col - 1});
      out.append(last.bytes, last.size);
      cursor_ = Cell{row, last_col};
      move_to(out, {row, last_col - 1});
      out += strings_.ich1;
      if (reversed) out += strings_.rev;
      out.append(left.bytes, left.size);
      if (reversed) out += strings_.sgr0;
      cursor_ = Cell{row, last_col};
    } else {
      cursor_ = Cell{row, last_col};
      if (last_col < view_cols(cols_)) shown_[row][last_col] = kNotKnown;
    }
    return;
  }
  if (end < cols_) {
    cursor_ = Cell{row, end};
  } else if (!strings_.am) {
    cursor_ = Cell{row, cols_ - 1};
  } else if (strings_.xenl) {
    // Where the cursor stands after the last column differs from terminal to terminal.
    cursor_.reset();
  } else {
    cursor_ = Cell{row + 1, 0};
  }
}

void TerminalPicture::move_to(std::string& out, Cell to) {
  moves_.move(out, cursor_, to, *this);
  cursor_ = to;
}

void TerminalPicture::show_cursor(std::string& out, bool shown) {
  if (cursor_visible_ == shown) return;
  out += shown ? strings_.cnorm : strings_.civis;
  cursor_visible_ = shown;
}

std::optional<std::size_t> TerminalPicture::reprint_size(int row, int from, int to) const {
  if (row < 0 || row >= view_rows(lines_) || to > view_cols(cols_) || unknown_rows_.test(row) ||
      row == hint_over_) {
    return std::nullopt;
  }
  std::size_t size = 0;
  for (int c = from; c < to; ++c) {
    if (shown_[row][c] == kNotKnown) return std::nullopt;
    size += glyphs_[shown_[row][c]].size;
  }
  return size;
}

void TerminalPicture::reprint(std::string& out, int row, int from, int to) const {
  for (int c = from; c < to; ++c) {
    const Glyph& g = glyphs_[shown_[row][c]];
    out.append(g.bytes, g.size);
  }
}

}  // namespace console::terminal
