#pragma once

#include "game_window.hpp"

namespace window_test {

// A window on the test's X server, read and closed by the test's X client.
class X11Window final : public GameWindow {
 public:
  X11Window(XClient& x, WindowId w) : x_(x), w_(w) {}

  Image image() override { return x_.image(w_); }
  Size size() override { return x_.size(w_); }
  SizeHints size_hints() override { return x_.size_hints(w_); }
  std::string title() override { return x_.title(w_); }
  std::string app_id() override { return x_.wm_class(w_); }
  void close() override { x_.close(w_); }
  // The size set from outside, as a window manager sets it.
  void resize(int width, int height) override { x_.resize(w_, width, height); }
  void move_pointer(int x, int y) override { x_.move_pointer(w_, x, y); }
  void wheel(int x, int y, int notches) override { x_.wheel(w_, x, y, notches); }

  WindowId id() const { return w_; }

 private:
  XClient& x_;
  WindowId w_;
};

}  // namespace window_test
