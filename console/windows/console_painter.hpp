#pragma once

#include <windows.h>

#include "console/screen.hpp"

namespace console::windows {

// Puts the screen model in the game's screen buffer: each cell's Windows-1252 byte as
// its Unicode character, only the rows that changed since the last draw, the cursor
// where the model has it, and the view where a window smaller than the screen shows
// it. Bells are sent to the console, which sounds them.
class ConsolePainter {
 public:
  explicit ConsolePainter(WORD attributes) : attributes_(attributes) {}

  struct Look {
    bool cursor_shown = true;
    // The hint over the bottom row of what the window shows, in reverse video.
    bool hint = false;
  };
  void draw(HANDLE buffer, Screen& screen, Look look);
  // What the buffer holds is not known any more: every row is drawn anew.
  void touch_all() { all_ = true; }

 private:
  void draw_row(HANDLE buffer, const Screen& screen, int row);
  void draw_hint(HANDLE buffer, const Screen& screen, int row);

  WORD attributes_;
  bool all_ = true;
  int hint_row_ = -1;  // where the hint stands, -1 while it does not
};

}  // namespace console::windows
