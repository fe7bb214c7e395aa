/*
 * Turns mouse presses, drags and wheel notches into a proposed view origin, leaving the model
 * itself unchanged. A press on a thumb records which bar was taken and where; drag relies on that
 * record until release clears it. Both measure the thumb with bar_thickness as its least length,
 * as the painter does, so the mouse meets the thumb where it is drawn.
 */
#include "scroll_bars.hpp"

namespace console::window {
namespace {

// Along a bar: a press before the thumb pages back, after it pages on, on it grabs.
std::optional<int> along(int at, int trough, BarSpan span, int least, int& grab, bool& grabbed) {
  const Thumb t = thumb_of(trough, span, least);
  // A page is the number of cells in view. The result is not clamped here: origin 15 with 20 shown
  // pages back to -5.
  if (at < t.start) return span.origin - span.shown;
  if (at >= t.start + t.length) return span.origin + span.shown;
  grab = at - t.start;
  grabbed = true;
  return std::nullopt;
}

}  // namespace

std::optional<Screen::Position> ScrollBars::press(int x, int y, const Layout& layout,
                                                  const Screen& model, CellSize cell) {
  const int least = bar_thickness(cell);
  Screen::Position origin = model.view_origin();
  bool grabbed = false;
  if (layout.rows_bar && layout.rows_bar->contains(x, y)) {
    const Box& b = *layout.rows_bar;
    const auto row =
        along(y - b.y, b.h, rows_span(layout, model.view_origin()), least, grab_, grabbed);
    // A grab moves nothing yet, so along gives no row and the press ends without a new origin.
    if (grabbed) dragging_ = Dragging::rows;
    if (!row) return std::nullopt;
    origin.row = *row;
    return origin;
  }
  if (layout.cols_bar && layout.cols_bar->contains(x, y)) {
    const Box& b = *layout.cols_bar;
    const auto col =
        along(x - b.x, b.w, cols_span(layout, model.view_origin()), least, grab_, grabbed);
    if (grabbed) dragging_ = Dragging::cols;
    if (!col) return std::nullopt;
    origin.col = *col;
    return origin;
  }
  return std::nullopt;
}

std::optional<Screen::Position> ScrollBars::drag(int x, int y, const Layout& layout,
                                                 const Screen& model, CellSize cell) {
  const int least = bar_thickness(cell);
  Screen::Position origin = model.view_origin();
  // The pointer is not tested against the bar, so a drag goes on when the mouse strays off it
  // sideways.
  if (dragging_ == Dragging::rows && layout.rows_bar) {
    const Box& b = *layout.rows_bar;
    // Taking off grab_ keeps the same point of the thumb under the pointer: a thumb at 60 pressed
    // at 70 has grab_ 10, and moving to 72 asks for a start of 62.
    origin.row = origin_at(b.h, rows_span(layout, model.view_origin()), least, y - b.y - grab_);
  } else if (dragging_ == Dragging::cols && layout.cols_bar) {
    const Box& b = *layout.cols_bar;
    origin.col = origin_at(b.w, cols_span(layout, model.view_origin()), least, x - b.x - grab_);
  } else {
    return std::nullopt;
  }
  if (origin == model.view_origin()) return std::nullopt;
  return origin;
}

std::optional<Screen::Position> ScrollBars::wheel(int dx, int dy, bool shift, const Screen& model) {
  if (shift) {
    // One notch down is dy -1, which with Shift becomes dx +1 and moves the view kWheelCols
    // columns right.
    dx -= dy;  // down, with Shift, is to the right
    dy = 0;
  }
  if (dx == 0 && dy == 0) return std::nullopt;
  Screen::Position origin = model.view_origin();
  origin.row -= dy * kWheelRows;
  origin.col += dx * kWheelCols;
  return origin;
}

}  // namespace console::window
