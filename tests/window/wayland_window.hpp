#pragma once

#include <functional>

#include "cell_reader.hpp"
#include "game_window.hpp"

// A Wayland client's window inside weston's X window. Wayland tells no client where
// its window is, so the test finds it in the pixels: where the game's drawing shows.
// What the client says to the compositor (its title, its app id) is read from its own
// protocol log (WAYLAND_DEBUG); the close is a click on the close button that the
// window's decoration draws in its title bar.
namespace window_test {

class WaylandWindow final : public GameWindow {
 public:
  // The window of `size` pixels at `at` in the compositor's window; `protocol` gives
  // the client's protocol log so far.
  WaylandWindow(XClient& x, WindowId compositor, Point at, Size size,
                std::function<std::string()> protocol);

  Image image() override;
  // As the client last told the compositor (xdg_surface.set_window_geometry, whose
  // height takes in the decoration's title bar above the window); the size it was found
  // at where it has not.
  Size size() override;
  // xdg_toplevel.set_min_size and set_max_size, less the title bar, as for size().
  SizeHints size_hints() override;
  std::string title() override { return last_string_of("set_title"); }
  std::string app_id() override { return last_string_of("set_app_id"); }
  void close() override;
  // The bottom right corner of the decoration's border dragged, as the player does it.
  void resize(int width, int height) override;
  void move_pointer(int x, int y) override { point_at({at_.x + x, at_.y + y}); }
  void wheel(int x, int y, int notches) override;

  // Where the window's top left corner is in the compositor's window.
  Point at() const { return at_; }

  // The title bar above the window, as wide as the window: the rows, from the top of
  // the compositor's window down, whose pixels at the bar's left end have the colour of
  // the row just above the window. Empty when nothing is drawn there.
  Image title_bar();
  // The middle of the close button: the rightmost pixel, across the bar's middle row,
  // that differs from the bar; nullopt when the bar has none.
  std::optional<Point> close_button();

 private:
  // The pointer to `p` in the compositor's window, once the client has been told.
  void point_at(Point p);
  // The pointer out of the compositor's window.
  void park_pointer();
  // How many lines of the protocol log hold `object` and, after it, `call`.
  std::size_t occurrences(const std::string& object, const std::string& call);
  std::string last_string_of(const std::string& request);
  // The numbers of the last such request, as many as `n`; nullopt where there is none.
  std::optional<std::vector<int>> last_numbers_of(const std::string& request, int n);
  // The height of the title bar over the window, as the window's geometry says.
  int title_height();

  XClient& x_;
  WindowId compositor_;
  Point at_;
  Size size_;
  std::function<std::string()> protocol_;
  std::optional<Point> pointer_;  // where the pointer was put last, if in the window
};

}  // namespace window_test
