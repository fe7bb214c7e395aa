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

  WindowId id() const { return w_; }

 private:
  XClient& x_;
  WindowId w_;
};

}  // namespace window_test
