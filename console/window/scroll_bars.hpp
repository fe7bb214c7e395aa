#pragma once

#include <optional>

#include "console/screen.hpp"
#include "layout.hpp"

namespace console::window {

// The player moving the view: with the mouse on the scroll bars (a click in the trough
// moves by a page, the thumb can be dragged) and with the wheel. Each call gives the
// view's new origin, when it moves; the screen keeps it within its edges.
class ScrollBars {
 public:
  // Rows or columns that one notch of the wheel moves.
  static constexpr int kWheelRows = 3;
  static constexpr int kWheelCols = 4;

  std::optional<Screen::Position> press(int x, int y, const Layout& layout, const Screen& model,
                                        CellSize cell);
  std::optional<Screen::Position> drag(int x, int y, const Layout& layout, const Screen& model,
                                       CellSize cell);
  void release() { dragging_ = Dragging::none; }
  // `dx` and `dy` in notches, up and right positive; with Shift the wheel moves across.
  static std::optional<Screen::Position> wheel(int dx, int dy, bool shift, const Screen& model);

 private:
  enum class Dragging { none, rows, cols };
  Dragging dragging_ = Dragging::none;
  int grab_ = 0;  // where in the thumb it was taken, in pixels
};

}  // namespace console::window
