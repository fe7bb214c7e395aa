#pragma once

// X errors and the loss of the X connection, through the program's own handlers from
// the toolkit's first call on: Xlib's own print a message of theirs and end the process
// with status 1, and the toolkit's hand errors on to whatever was there before it.
//
// An error is told in one line, once. While the window opens, an error ends the process
// at once with 255; once it is open, it marks the display lost and the game ends its
// own way, as on a display that has gone. The loss of the connection ends the process
// at once, with the game's status (see ExitDeadlines), and one line while the window
// opens.
namespace console::window {

class XErrorHandlers {
 public:
  XErrorHandlers();
  ~XErrorHandlers();
  XErrorHandlers(const XErrorHandlers&) = delete;
  XErrorHandlers& operator=(const XErrorHandlers&) = delete;

  // Where an error of the window's display is recorded once the window is open; null
  // for nowhere.
  static void watch(bool* lost);
};

}  // namespace console::window
