/*
 * Divides a window's pixels between whole cells and scroll bars, and converts between a view
 * origin in cells and a thumb position in pixels. lay_out settles the bars first and fits the view
 * into what they leave; spans taken from that view feed thumb_of and its inverse, origin_at.
 */
#include "layout.hpp"

#include <algorithm>

namespace console::window {

int bar_thickness(CellSize cell) { return std::max(8, cell.h * 3 / 4); }

Layout lay_out(int width, int height, CellSize cell) {
  const int bar = bar_thickness(cell);
  const int full_w = Screen::kCols * cell.w;
  const int full_h = Screen::kRows * cell.h;
  // A bar takes room from the other direction, so both tests run twice: a window exactly full_w
  // wide but too short gets rows_bar, which then leaves too little width and brings in cols_bar.
  bool cols_bar = width < full_w;
  bool rows_bar = height - (cols_bar ? bar : 0) < full_h;
  cols_bar = width - (rows_bar ? bar : 0) < full_w;
  rows_bar = height - (cols_bar ? bar : 0) < full_h;

  const int room_w = std::max(0, width - (rows_bar ? bar : 0));
  const int room_h = std::max(0, height - (cols_bar ? bar : 0));
  Layout l;
  // At least one cell stays in view, even when the room is smaller than a cell.
  l.view_cols = std::clamp(room_w / cell.w, 1, Screen::kCols);
  l.view_rows = std::clamp(room_h / cell.h, 1, Screen::kRows);
  l.cells = {0, 0, l.view_cols * cell.w, l.view_rows * cell.h};
  // In a window thinner than a bar, the bar is all of it.
  if (rows_bar) l.rows_bar = Box{room_w, 0, width - room_w, room_h};
  if (cols_bar) l.cols_bar = Box{0, room_h, room_w, height - room_h};
  return l;
}

PixelSize window_size_for(int rows, int cols, CellSize cell) {
  const int bar = bar_thickness(cell);
  return {cols * cell.w + (rows < Screen::kRows ? bar : 0),
          rows * cell.h + (cols < Screen::kCols ? bar : 0)};
}

Thumb thumb_of(int trough, BarSpan span, int least_length) {
  // With trough 200, total 50, shown 20, origin 15 and a small least_length, the length is 80,
  // leaving a range of 120 for 30 hidden cells, so the start is 60. Adding half the divisor rounds
  // to the nearest.
  const int length = std::min(trough, std::max(least_length, trough * span.shown / span.total));
  const int range = trough - length;
  const int hidden = span.total - span.shown;
  const int start = hidden > 0 ? (range * span.origin + hidden / 2) / hidden : 0;
  return {start, length};
}

int origin_at(int trough, BarSpan span, int least_length, int start) {
  const int range = trough - thumb_of(trough, span, least_length).length;
  const int hidden = span.total - span.shown;
  // A thumb that fills its trough, or a view with nothing hidden, has no travel to divide by.
  if (range <= 0 || hidden <= 0) return 0;
  return std::clamp((start * hidden + range / 2) / range, 0, hidden);
}

BarSpan rows_span(const Layout& layout, Screen::Position origin) {
  return {Screen::kRows, layout.view_rows, origin.row};
}

BarSpan cols_span(const Layout& layout, Screen::Position origin) {
  return {Screen::kCols, layout.view_cols, origin.col};
}

}  // namespace console::window
