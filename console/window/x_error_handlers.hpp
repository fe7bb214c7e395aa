#pragma once

// X errors and the loss of the X connection, through the program's own handlers from
// the toolkit's first call on: Xlib's own print a message of theirs and end the process
// with status 1, and the toolkit's hand errors on to whatever was there before it.
//
// An error is told in one line, once. While the window opens, an error or the loss of
// the connection ends the process at once with 255; once it is open, they mark the
// display lost and the game ends its own way, as on a display that has gone.
struct _XDisplay;

namespace console::window {

class XErrorHandlers {
 public:
  XErrorHandlers();
  ~XErrorHandlers();
  XErrorHandlers(const XErrorHandlers&) = delete;
  XErrorHandlers& operator=(const XErrorHandlers&) = delete;

  // The toolkit's connection to the window's display, whose loss `lost` is to record
  // (with the connection's own exit handler, which the caller sets); null for none.
  static void watch(_XDisplay* display, bool* lost);
};

}  // namespace console::window
