/*
 * Tells sizes the window was asked for from others, which alone change what is wanted.
 */
#include "wanted_cells.hpp"

#include <algorithm>

namespace console::window {

void WantedCells::seen(PixelSize size, Cells shown) {
  if (std::find(asked_.begin(), asked_.end(), size) != asked_.end()) {
    // An earlier request granted late leaves the list standing, since the last is still to come.
    if (size == asked_.back()) asked_.clear();
    return;
  }
  asked_.clear();
  wanted_ = shown;
}

}  // namespace console::window
