#pragma once

#include <vector>

#include "layout.hpp"

namespace console::window {

// How many cells the player wants the window to show, kept apart from what the window
// shows at a given moment: a desktop grants a size some time after it was asked for,
// and the sizes the window has on the way (of a font size already left behind) are not
// the player's. A size that the window was not asked for is the player's (or the
// desktop's own), and what it shows is then what is wanted.
class WantedCells {
 public:
  struct Cells {
    int rows = 0;
    int cols = 0;
    friend bool operator==(const Cells&, const Cells&) = default;
  };

  explicit WantedCells(Cells cells) : wanted_(cells) {}

  Cells wanted() const { return wanted_; }
  void want(Cells cells) { wanted_ = cells; }
  // The window has been asked for `size`.
  void asked(PixelSize size) { asked_.push_back(size); }
  // The window has `size`, and shows `shown` there.
  void seen(PixelSize size, Cells shown);

 private:
  Cells wanted_;
  std::vector<PixelSize> asked_;  // since the window last had the size asked for last
};

}  // namespace console::window
