#pragma once

#include <string>

#include "x_client.hpp"

// The game's window as the player sees it, whichever window system it is on: what it
// shows, its title and the name it gives the desktop, and the desktop's close.
namespace window_test {

class GameWindow {
 public:
  virtual ~GameWindow() = default;
  // What the window's client area shows, the game's own drawing.
  virtual Image image() = 0;
  // The client area's size, and the bounds the window asks the desktop to keep it in.
  virtual Size size() = 0;
  virtual SizeHints size_hints() = 0;
  virtual std::string title() = 0;
  // The name by which the desktop finds its entry, and with it the icon: X11's
  // WM_CLASS, the app id of a Wayland window.
  virtual std::string app_id() = 0;
  // As the desktop's close button closes it.
  virtual void close() = 0;

  // As the player does it with the mouse, in the client area's pixels; the buttons
  // are pressed through XClient::button.
  virtual void resize(int width, int height) = 0;
  virtual void move_pointer(int x, int y) = 0;
  // Wheel notches at (x, y): up when `notches` is positive.
  virtual void wheel(int x, int y, int notches) = 0;
};

}  // namespace window_test
