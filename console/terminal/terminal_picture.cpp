#include "terminal_picture.hpp"

#include <algorithm>
#include <utility>

namespace console::terminal {
namespace {

// Cells alike between two that change are printed again, rather than moved over, when
// there are no more of them than this.
constexpr int kJoin = 4;

}  // namespace

TerminalPicture::TerminalPicture(DrawingStrings strings, const Glyphs& glyphs,
                                 std::string_view hint)
    : strings_(std::move(strings)), moves_(strings_), glyphs_(glyphs), hint_(hint) {}

void TerminalPicture::draw(std::string& out, const Screen& model, Screen::Rows changed,
                           const Frame& frame, int bells) {
  const Screen::Position origin = model.view_origin();
  if (frame.lines != lines_ || frame.cols != cols_) forget();
  const bool every_row = !known_ || origin != origin_;
  lines_ = frame.lines;
  cols_ = frame.cols;
  origin_ = origin;
  const int rows = view_rows(lines_);
  const int cols = view_cols(cols_);
  const std::string bell_bytes = [&] {
    std::string b;
    for (int i = 0; i < bells; ++i) b += strings_.bel;
    return b;
  }();
  if (rows == 0 || cols == 0) {
    out += bell_bytes;
    return;
  }
  if (!known_) {
    show_cursor(out, false);
    clear_all(out);
  }
  const int hint_over = frame.inactive && lines_ <= Screen::kRows ? rows - 1 : -1;
  const bool hint_below = frame.inactive && lines_ > Screen::kRows;
  const bool hint_moves = hint_over != hint_over_ || hint_below != hint_below_;

  std::array<RowChange, Screen::kRows> changes{};
  bool elsewhere = hint_moves;
  bool any = hint_moves;
  for (int r = 0; r < rows; ++r) {
    if (r == hint_over) continue;
    if (every_row || unknown_rows_.test(r) || r == hint_over_ || changed.test(origin.row + r)) {
      changes[r] = compare(model, r);
    } else {
      changes[r].last_wanted = changes[r].last_shown = shown_end_[r];
    }
    any = any || changes[r].differs;
    elsewhere = elsewhere || (changes[r].differs && (!cursor_ || r != cursor_->row));
  }
  const Screen::Position at = model.cursor();
  const Cell cursor{std::clamp(at.row - origin.row, 0, rows - 1),
                    std::clamp(at.col - origin.col, 0, cols - 1)};
  if (!any && cursor_ == cursor && cursor_visible_ == frame.cursor_shown && bells == 0) return;

  // The text cursor stays on while the update draws only on the row where it stands,
  // as an echo does; drawing elsewhere would show it running about the screen.
  if (elsewhere) show_cursor(out, false);
  const bool hints = hint_over >= 0 || hint_over_ >= 0;
  if (const int by = hints ? 0 : scrolled_by(model, changes); by > 0 && scroll_up(out, by)) {
    for (int r = 0; r < rows; ++r) changes[r] = compare(model, r);
  }
  if (redraw_from_top(changes)) {
    move_to(out, {0, 0});
    out += strings_.ed;
    clear_all_known();
    // On a blank view every row that holds something is printed up to its last cell.
    for (int r = 0; r < rows; ++r) {
      if (r == hint_over) continue;
      const int last = changes[r].last_wanted;
      changes[r] = RowChange{last >= 0, last, -1, last + 1};
    }
  } else {
    clear_below(out, changes, hint_over);
  }
  for (int r = 0; r < rows; ++r) {
    if (changes[r].differs) draw_row(out, model, r, changes[r]);
  }
  if (hint_over >= 0 && hint_over_ != hint_over) draw_hint_over(out, hint_over);
  if (hint_below != hint_below_) draw_hint_below(out, hint_below);
  move_to(out, cursor);
  show_cursor(out, frame.cursor_shown);
  out += bell_bytes;
}

void TerminalPicture::forget() {
  known_ = false;
  cursor_.reset();
}

void TerminalPicture::taken() {
  forget();
  cursor_visible_ = false;
}

std::string_view TerminalPicture::wanted_row(const Screen& model, int row) const {
  return model.cells(origin_.row + row)
      .substr(static_cast<std::size_t>(origin_.col), static_cast<std::size_t>(view_cols(cols_)));
}

std::string_view TerminalPicture::shown_row(int row) const {
  return {reinterpret_cast<const char*>(shown_[row].data()),
          static_cast<std::size_t>(view_cols(cols_))};
}

TerminalPicture::RowChange TerminalPicture::compare(const Screen& model, int row) const {
  RowChange change;
  const std::string_view want = wanted_row(model, row);
  const int cols = static_cast<int>(want.size());
  const std::size_t last = want.find_last_not_of(' ');
  change.last_wanted = last == std::string_view::npos ? -1 : static_cast<int>(last);
  if (unknown_rows_.test(row) || row == hint_over_) {
    change.differs = true;
    change.last_shown = cols - 1;
    change.cells = change.last_wanted + 1;
    return change;
  }
  change.last_shown = shown_end_[row];
  if (want == shown_row(row)) return change;
  for (int c = 0; c < cols; ++c) {
    const auto cell = static_cast<unsigned char>(want[c]);
    // A last cell that cannot be written stays as it is.
    if (cell != shown_[row][c] && !(shown_[row][c] == kNotKnown && stays(row, c))) ++change.cells;
  }
  change.differs = change.cells > 0;
  return change;
}

// Everything blank, from whatever the terminal showed.
void TerminalPicture::clear_all(std::string& out) {
  if (!strings_.clear.empty()) {
    out += strings_.clear;
    cursor_ = Cell{0, 0};
  } else {
    cursor_.reset();
    for (int r = 0; r < lines_; ++r) {
      move_to(out, {r, 0});
      if (!strings_.ed.empty()) {
        out += strings_.ed;
        break;
      }
      erase_rest(out, r, 0, cols_ - 1);
    }
  }
  clear_all_known();
  known_ = true;
}

void TerminalPicture::clear_all_known() {
  for (Row& row : shown_) row.fill(' ');
  shown_end_.fill(-1);
  unknown_rows_.reset();
  hint_over_ = -1;
  hint_below_ = false;
}

// Whether clearing the view and drawing it anew takes fewer bytes than the changes,
// roughly: a row's changes cost their cells and a move, and an erase where the row got
// shorter; drawn anew, its cells and a line end.
bool TerminalPicture::redraw_from_top(const std::array<RowChange, Screen::kRows>& changes) const {
  if (strings_.ed.empty()) return false;
  int changing = 0;
  int anew = 6;
  for (const RowChange& c : changes) {
    if (c.differs) changing += c.cells + 4 + (c.last_shown > c.last_wanted ? 3 : 0);
    if (c.last_wanted >= 0) anew += c.last_wanted + 3;
  }
  return anew < changing;
}

// The rows at the bottom of the view that go blank, in one erase where two or more of
// them hold something.
void TerminalPicture::clear_below(std::string& out, std::array<RowChange, Screen::kRows>& changes,
                                  int hint_over) {
  if (strings_.ed.empty()) return;
  const int rows = view_rows(lines_);
  int from = rows;
  while (from > 0 && from - 1 != hint_over && changes[from - 1].last_wanted < 0) --from;
  int holding = 0;
  for (int r = from; r < rows; ++r) holding += changes[r].last_shown >= 0 ? 1 : 0;
  if (holding < 2) return;
  move_to(out, {from, 0});
  out += strings_.ed;
  for (int r = from; r < rows; ++r) {
    shown_[r].fill(' ');
    shown_end_[r] = -1;
    unknown_rows_.reset(r);
    changes[r] = RowChange{};
  }
  if (hint_over_ >= from) hint_over_ = -1;
  // What stands below the view goes too.
  hint_below_ = false;
}

void TerminalPicture::draw_row(std::string& out, const Screen& model, int row,
                               const RowChange& change) {
  const bool unknown = unknown_rows_.test(row) || row == hint_over_;
  const Row& held = shown_[row];
  const std::string_view want = wanted_row(model, row);
  const auto differs = [&](int c) {
    const auto cell = static_cast<unsigned char>(want[c]);
    return unknown || (cell != held[c] && !(held[c] == kNotKnown && stays(row, c)));
  };
  for (int c = 0; c <= change.last_wanted; ++c) {
    if (!differs(c)) continue;
    int last = c;
    for (int x = c + 1; x <= change.last_wanted && x - last <= kJoin; ++x) {
      if (differs(x)) last = x;
    }
    put(out, row, c, want.substr(c, last - c + 1), left_of(row, c));
    c = last;
  }
  // The row shows its own cells from here on, as far as they are printed.
  unknown_rows_.reset(row);
  if (hint_over_ == row) hint_over_ = -1;
  if (change.last_shown > change.last_wanted) {
    erase_rest(out, row, change.last_wanted + 1, change.last_shown);
  }
  shown_end_[row] = change.last_wanted;
}

}  // namespace console::terminal
