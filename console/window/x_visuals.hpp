#pragma once

#include <optional>

struct _XDisplay;

// Which visual of the X screen the window's surface can be drawn in. The toolkit
// sends the surface to the server as it is, in the pixel format of the window's
// visual, and knows the formats of true- and direct-colour visuals of 15, 16, 24 and 32
// bits only: a screen of 30 bits, or of 8, has a default visual it cannot draw in. Such a
// screen often has a 32-bit visual besides (for windows with an alpha channel), which
// serves as well.
namespace console::window {

struct XVisualChoice {
  enum class Kind {
    served,  // the window's own visual
    other,   // `visual` serves, and the window is made anew in it
    none,    // no visual of the screen serves
  };
  Kind kind = Kind::served;
  unsigned long visual = 0;
  int depth = 0;  // of the window's own visual
};

// For the window `window` (an X window id) on `display`.
XVisualChoice choose_x_visual(_XDisplay* display, unsigned long window);

}  // namespace console::window
