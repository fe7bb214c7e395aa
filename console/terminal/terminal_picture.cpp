#include "terminal_picture.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "console/cp1252.hpp"
#include "console/utf8.hpp"

namespace console::terminal {
namespace {

// Cells alike between two that change are printed again, rather than moved over, when
// there are no more of them than this.
constexpr int kJoin = 4;

// The last cell of `row` that is no blank, or npos: eight cells at a time from the end,
// since most rows of a screen are blank, or end in blanks.
std::size_t last_not_blank(std::string_view row) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020u;
  std::size_t end = row.size();
  while (end >= 8) {
    std::uint64_t word;
    std::memcpy(&word, row.data() + end - 8, sizeof word);
    if (word != kBlanks) break;
    end -= 8;
  }
  while (end > 0 && row[end - 1] == ' ') --end;
  return end == 0 ? std::string_view::npos : end - 1;
}

}  // namespace

// What each byte looks like in a cell. Nothing reaches the terminal as a control
// character: those get a stand-in, as does all past ASCII on a terminal that takes
// ASCII alone. Every character of the table is one column wide (none is wide or
// combining), and so is the stand-in. Both tables are worked out when the program is
// built.
constexpr TerminalPicture::Glyphs TerminalPicture::make_glyphs(bool utf8) {
  const char32_t stand_in = utf8 ? U'\uFFFD' : U'?';
  Glyphs glyphs{};
  for (int b = 0; b < 256; ++b) {
    char32_t c = cp1252::glyph(static_cast<unsigned char>(b)).value_or(stand_in);
    if (c >= 0x80 && !utf8) c = stand_in;
    glyphs[b].size = static_cast<unsigned char>(utf8::encode(c, glyphs[b].bytes));
  }
  return glyphs;
}

constexpr TerminalPicture::Glyphs TerminalPicture::kUtf8Glyphs = make_glyphs(true);
constexpr TerminalPicture::Glyphs TerminalPicture::kAsciiGlyphs = make_glyphs(false);

TerminalPicture::TerminalPicture(bool utf8, DrawingStrings strings)
    : strings_(std::move(strings)), moves_(strings_), glyphs_(utf8 ? kUtf8Glyphs : kAsciiGlyphs) {
  // Room for a whole screen drawn anew, as the first update is, in one allocation.
  bytes_.reserve(4096);
}

std::string_view TerminalPicture::draw(Screen& model, Look look, int lines, int cols) {
  bytes_.clear();
  const Screen::Rows changed = model.take_changed_rows();
  paint(bytes_, model, changed, look, lines, cols, model.take_bells());
  return bytes_;
}

std::string TerminalPicture::kept_lines(const Screen& model) const {
  std::string out;
  for (int r = 0; r <= model.cursor().row; ++r) {
    std::string_view row = model.cells(r);
    row = row.substr(0, last_not_blank(row) + 1);
    append_glyphs(out, row);
    out += "\r\n";
  }
  return out;
}

void TerminalPicture::paint(std::string& out, const Screen& model, Screen::Rows changed, Look look,
                            int terminal_lines, int terminal_cols, int bells) {
  const Screen::Position origin = model.view_origin();
  if (terminal_lines != lines_ || terminal_cols != cols_) forget();
  const bool every_row = !known_ || origin != origin_;
  lines_ = terminal_lines;
  cols_ = terminal_cols;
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
  const int hint_over = look.inactive && lines_ <= Screen::kRows ? rows - 1 : -1;
  const bool hint_below = look.inactive && lines_ > Screen::kRows;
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
  if (!any && cursor_ == cursor && cursor_visible_ == look.cursor_shown && bells == 0) return;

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
  show_cursor(out, look.cursor_shown);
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
  const std::size_t last = last_not_blank(want);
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

// --- Cells, erases, the hint and the cursor -------------------------------------------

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
  append_glyphs(out, cells.substr(0, plain));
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

// A row's worth of cells at a time through a buffer of its own: one append for them,
// rather than one for each cell.
void TerminalPicture::append_glyphs(std::string& out, std::string_view cells) const {
  constexpr std::size_t kCells = Screen::kCols;
  char buffer[kCells * sizeof(Glyph::bytes)];
  while (!cells.empty()) {
    const std::string_view part = cells.substr(0, kCells);
    std::size_t size = 0;
    for (const char cell : part) {
      const Glyph& g = glyphs_[static_cast<unsigned char>(cell)];
      std::memcpy(buffer + size, g.bytes, sizeof g.bytes);
      size += g.size;
    }
    out.append(buffer, size);
    cells.remove_prefix(part.size());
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

// --- Scrolling with the model ----------------------------------------------------------

// How many rows the model has scrolled up by since the terminal last showed it, as far
// as the terminal can follow by scrolling too: the shift that brings the most rows of
// the view to show what they should, and kScrollGain more than stand right as they are.
// 0: none.
int TerminalPicture::scrolled_by(const Screen& model,
                                 const std::array<RowChange, Screen::kRows>& changes) const {
  constexpr int kScrollGain = 3;
  const int rows = view_rows(lines_);
  const auto shows = [&](int wanted_at, int shown_at) {
    if (unknown_rows_.test(shown_at) || changes[wanted_at].last_wanted < 0 ||
        changes[wanted_at].last_wanted != shown_end_[shown_at]) {
      return false;
    }
    return wanted_row(model, wanted_at) == shown_row(shown_at);
  };
  int right = 0;
  int moving = 0;
  for (int r = 0; r < rows; ++r) {
    if (changes[r].differs) {
      ++moving;
    } else if (changes[r].last_wanted >= 0) {
      ++right;
    }
  }
  if (moving < kScrollGain) return 0;
  // A row only shows where it held something: a blank picture, as the first draw finds,
  // has scrolled nowhere.
  if (std::all_of(shown_end_.begin(), shown_end_.end(), [](int end) { return end < 0; })) return 0;
  int best = 0;
  int best_rows = right + kScrollGain - 1;
  for (int by = 1; by < rows; ++by) {
    int rows_right = 0;
    for (int r = 0; r + by < rows; ++r) rows_right += shows(r, r + by) ? 1 : 0;
    if (rows_right > best_rows) {
      best = by;
      best_rows = rows_right;
    }
  }
  return best;
}

// The view's rows up by `by`, blank ones coming in at the bottom; false where the
// terminal cannot scroll them alone. Below a view shorter than the terminal the scroll
// region is kept to the view's rows for the while.
bool TerminalPicture::scroll_up(std::string& out, int by) {
  const int rows = view_rows(lines_);
  const bool region = lines_ > rows;
  const std::string count = by > 1 ? expand(strings_.indn, by) : std::string();
  std::string lines;
  for (int i = 0; i < by; ++i) lines += strings_.ind;
  const std::string& scroll =
      !count.empty() && (lines.empty() || count.size() < lines.size()) ? count : lines;
  if (scroll.empty() || (region && strings_.csr.empty())) return false;
  if (region) {
    out += expand(strings_.csr, 0, rows - 1);
    cursor_.reset();
  }
  move_to(out, {rows - 1, 0});
  out += scroll;
  if (region) {
    out += expand(strings_.csr, 0, lines_ - 1);
    cursor_.reset();
  }
  for (int r = 0; r < rows; ++r) {
    const bool from_below = r + by < rows;
    if (from_below) {
      shown_[r] = shown_[r + by];
      shown_end_[r] = shown_end_[r + by];
      unknown_rows_.set(r, unknown_rows_.test(r + by));
    } else {
      shown_[r].fill(' ');
      shown_end_[r] = -1;
      unknown_rows_.reset(r);
    }
  }
  return true;
}

}  // namespace console::terminal
