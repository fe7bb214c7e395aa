#include "wayland_window.hpp"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "weston.hpp"
#include "window_game.hpp"

namespace window_test {

WaylandWindow::WaylandWindow(XClient& x, WindowId compositor, Point at, Size size,
                             std::function<std::string()> protocol)
    : x_(x), compositor_(compositor), at_(at), size_(size), protocol_(std::move(protocol)) {}

Image WaylandWindow::image() {
  const Image all = x_.image(compositor_);
  const Size s = size();
  return all.crop(at_.x, at_.y, std::min(s.width, all.width - at_.x),
                  std::min(s.height, all.height - at_.y));
}

std::optional<std::vector<int>> WaylandWindow::last_numbers_of(const std::string& request, int n) {
  const std::string log = protocol_();
  const std::string call = "." + request + "(";
  const std::size_t at = log.rfind(call);
  if (at == std::string::npos) return std::nullopt;
  std::vector<int> numbers;
  const char* p = log.c_str() + at + call.size();
  for (int i = 0; i < n; ++i) {
    char* end = nullptr;
    numbers.push_back(static_cast<int>(std::strtol(p, &end, 10)));
    if (end == p) return std::nullopt;
    p = end;
    while (*p == ',' || *p == ' ') ++p;
  }
  return numbers;
}

// The geometry takes in the title bar: it starts above the window, as high as the bar.
//   [1234.567]  -> xdg_surface@34.set_window_geometry(0, -24, 800, 499)
int WaylandWindow::title_height() {
  const auto geometry = last_numbers_of("set_window_geometry", 4);
  return geometry ? -(*geometry)[1] : 0;
}

Size WaylandWindow::size() {
  const auto geometry = last_numbers_of("set_window_geometry", 4);
  if (!geometry) return size_;
  return {(*geometry)[2], (*geometry)[3] + (*geometry)[1]};
}

SizeHints WaylandWindow::size_hints() {
  const int bar = title_height();
  const auto bounds = [&](const char* request) -> Size {
    const auto n = last_numbers_of(request, 2);
    if (!n || (*n)[0] == 0) return {};  // none
    return {(*n)[0], (*n)[1] - bar};
  };
  return {bounds("set_min_size"), bounds("set_max_size")};
}

// The string of the last such request in the log: a line such as
//   [1234.567]  -> xdg_toplevel@35.set_title("/path/to/gamberi")
std::string WaylandWindow::last_string_of(const std::string& request) {
  const std::string log = protocol_();
  const std::string call = "." + request + "(\"";
  const std::size_t at = log.rfind(call);
  if (at == std::string::npos) return "";
  const std::size_t from = at + call.size();
  const std::size_t end = log.find("\")\n", from);
  return end == std::string::npos ? "" : log.substr(from, end - from);
}

Image WaylandWindow::title_bar() {
  const Image all = x_.image(compositor_);
  if (at_.y == 0) return {};
  const std::uint32_t bar = all.at(at_.x, at_.y - 1);
  if (bar == Weston::kDesktopColour) return {};
  int top = at_.y - 1;
  while (top > 0 && all.at(at_.x, top - 1) == bar) --top;
  return all.crop(at_.x, top, size().width, at_.y - top);
}

std::optional<Point> WaylandWindow::close_button() {
  const Image bar = title_bar();
  if (bar.height == 0) return std::nullopt;
  const int middle = bar.height / 2;
  for (int x = bar.width - 1; x >= 0; --x) {
    if (bar.at(x, middle) != bar.at(0, middle)) {
      return Point{at_.x + x, at_.y - bar.height + middle};
    }
  }
  return std::nullopt;
}

void WaylandWindow::close() {
  // The decoration is a surface of its own, which may come a frame after the window's.
  std::optional<Point> button;
  eventually([&] { return (button = close_button()).has_value(); });
  if (!button) throw std::runtime_error("the window has no close button above it");
  // The compositor gives the pointer to the surface under it only as it next looks: a
  // press that came before that would go to no one, so the client is watched until it
  // is told where the pointer is.
  const auto pointer_events = [&] {
    const std::string log = protocol_();
    std::size_t n = 0;
    for (std::size_t at = 0; (at = log.find(" wl_pointer@", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  const std::size_t before = pointer_events();
  // Weston follows the X pointer by its moves from where it last came in, so it comes
  // in afresh: from beside the compositor's window, then to the button.
  const Size compositor = x_.size(compositor_);
  x_.move_pointer(compositor_, compositor.width + 1, compositor.height + 1);
  x_.move_pointer(compositor_, button->x, button->y);
  eventually([&] { return pointer_events() > before; });
  x_.button(1, true);
  x_.button(1, false);
}

}  // namespace window_test
