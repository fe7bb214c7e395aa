#pragma once

#include <optional>

#include "console/screen.hpp"

// Where things go in the window: the cells of the view, and the scroll bars that a
// window smaller than the screen shows. Pure arithmetic over pixel sizes.
namespace console::window {

struct Box {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  friend bool operator==(const Box&, const Box&) = default;
};

struct CellSize {
  int w = 1;
  int h = 1;
  friend bool operator==(const CellSize&, const CellSize&) = default;
};

// The thickness of a scroll bar for cells of this size.
int bar_thickness(CellSize cell);

struct Layout {
  int view_rows = Screen::kRows;
  int view_cols = Screen::kCols;
  Box cells;                    // the view's cells, from the top left corner
  std::optional<Box> rows_bar;  // on the right: moves the view up and down
  std::optional<Box> cols_bar;  // at the bottom: moves the view left and right
  friend bool operator==(const Layout&, const Layout&) = default;
};

// A window of `width` x `height` pixels. The screen shows whole when the window can hold
// all its cells; otherwise the window shows the whole cells that fit, and a scroll bar
// along each side that is too short (one bar taking room can call for the other).
Layout lay_out(int width, int height, CellSize cell);

// The window that shows `rows` x `cols` cells with the bars that takes.
struct PixelSize {
  int w = 0;
  int h = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};
PixelSize window_size_for(int rows, int cols, CellSize cell);

// One scroll bar along its trough: `total` cells of which `shown` are in view from
// `origin`.
struct BarSpan {
  int total = 0;
  int shown = 0;
  int origin = 0;
};
// What the bar beside the view (rows) and the one below it (columns) show, for a view
// from `origin`.
BarSpan rows_span(const Layout& layout, Screen::Position origin);
BarSpan cols_span(const Layout& layout, Screen::Position origin);

// The thumb's start and length in the trough of `trough` pixels.
struct Thumb {
  int start = 0;
  int length = 0;
  friend bool operator==(const Thumb&, const Thumb&) = default;
};
Thumb thumb_of(int trough, BarSpan span, int least_length);

// The origin that puts the thumb's start at `start` pixels, as near as the bar allows.
int origin_at(int trough, BarSpan span, int least_length, int start);

}  // namespace console::window
