#include "screen.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

namespace console {

namespace {

// The bytes that do something other than fill the cursor's cell with themselves.
constexpr auto kActs = [] {
  std::array<bool, 256> acts{};
  for (unsigned char b : {'\n', '\r', '\t', '\b', '\a', '\xFF'}) acts[b] = true;
  return acts;
}();

}  // namespace

Screen::Screen() { clear(); }

void Screen::write(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    if (kActs[*p]) {
      put(*p++);
      continue;
    }
    // A run of bytes that fill cells, as far as the row goes, is one copy: most of a
    // text is such runs.
    const auto room = std::min<std::ptrdiff_t>(kCols - cursor_.col, end - p);
    const auto* const limit = p + room;
    const auto* stop = p;
    while (stop < limit && !kActs[*stop]) ++stop;
    std::copy(p, stop, &cells_[cursor_.row][cursor_.col]);
    changed_.set(cursor_.row);
    cursor_.col += static_cast<int>(stop - p);
    p = stop;
    // The wrap is not put off until the next character: column 81 never exists.
    if (cursor_.col == kCols) line_advance();
  }
  check_invariants();
  follow_cursor();
}

void Screen::put(unsigned char byte) {
  switch (byte) {
    case '\n':
      line_advance();
      break;
    case '\r':
      cursor_.col = 0;
      break;
    case '\t':
      tab();
      break;
    case '\b':
      // Never back onto the row above: the echo of Backspace stops at column 1.
      if (cursor_.col > 0) {
        --cursor_.col;
        cells_[cursor_.row][cursor_.col] = ' ';
        changed_.set(cursor_.row);
      }
      break;
    case '\a':
      ++bells_;
      break;
    default:
      cells_[cursor_.row][cursor_.col] = byte == 0xFF ? ' ' : byte;
      changed_.set(cursor_.row);
      // The wrap is not put off until the next character: column 81 never exists.
      if (++cursor_.col == kCols) line_advance();
      break;
  }
  check_invariants();
}

void Screen::line_advance() {
  cursor_.col = 0;
  if (cursor_.row + 1 < kRows) {
    ++cursor_.row;
    return;
  }
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_.back().fill(' ');
  changed_.set();
}

void Screen::tab() {
  // A tab blanks every cell it passes. From the last stop (column 73) on, the next
  // stop would lie past the edge, so it blanks the rest of the row and ends with a
  // line advance, going no further in the new row.
  changed_.set(cursor_.row);
  do {
    cells_[cursor_.row][cursor_.col] = ' ';
    if (++cursor_.col == kCols) {
      line_advance();
      return;
    }
  } while (cursor_.col % kTabWidth != 0);
}

void Screen::clear() {
  for (auto& r : cells_) r.fill(' ');
  cursor_ = {};
  view_origin_ = {};
  changed_.set();
}

std::string Screen::row(int r) const {
  return std::string(reinterpret_cast<const char*>(cells_[r].data()), kCols);
}

int Screen::take_bells() { return std::exchange(bells_, 0); }

Screen::Rows Screen::take_changed_rows() { return std::exchange(changed_, Rows()); }

void Screen::set_view_size(int rows, int cols) {
  view_rows_ = std::clamp(rows, 1, kRows);
  view_cols_ = std::clamp(cols, 1, kCols);
  follow_cursor();
}

void Screen::follow_cursor() {
  auto follow = [](int& origin, int cursor, int size, int limit) {
    if (cursor < origin) origin = cursor;
    if (cursor >= origin + size) origin = cursor - size + 1;
    // A view that has grown must not hang over the screen's far edge.
    origin = std::clamp(origin, 0, limit - size);
  };
  follow(view_origin_.row, cursor_.row, view_rows_, kRows);
  follow(view_origin_.col, cursor_.col, view_cols_, kCols);
}

void Screen::move_view(Position origin) {
  view_origin_.row = std::clamp(origin.row, 0, kRows - view_rows_);
  view_origin_.col = std::clamp(origin.col, 0, kCols - view_cols_);
}

void Screen::check_invariants() const {
  assert(cursor_.row >= 0 && cursor_.row < kRows);
  assert(cursor_.col >= 0 && cursor_.col < kCols);
}

}  // namespace console
