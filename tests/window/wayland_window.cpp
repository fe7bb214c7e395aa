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
  // The compositor draws its pointer into what it shows: the pointer goes away from the
  // window first, out of the compositor's window, where it draws none.
  if (pointer_) {
    park_pointer();
    pointer_.reset();
  }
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

// Lines of the log that hold `object` and, after it, `call`.
std::size_t WaylandWindow::occurrences(const std::string& object, const std::string& call) {
  const std::string log = protocol_();
  std::size_t n = 0;
  for (std::size_t at = 0; (at = log.find(object, at)) != std::string::npos; ++at) {
    const std::size_t end = log.find('\n', at);
    if (log.substr(at, end - at).find(call) != std::string::npos) ++n;
  }
  return n;
}

void WaylandWindow::park_pointer() {
  const Size compositor = x_.size(compositor_);
  x_.move_pointer(compositor_, compositor.width + 1, compositor.height + 1);
}

void WaylandWindow::point_at(Point p) {
  if (pointer_ == p) return;
  // The compositor gives the pointer to the surface under it only as it next looks: a
  // press that came before that would go to no one, so the client is watched until it
  // is told where the pointer is.
  const auto pointer_events = [&] { return occurrences(" wl_pointer@", ""); };
  const std::size_t before = pointer_events();
  if (!pointer_) {
    // Weston follows the X pointer by its moves from where it last came in, so it comes
    // in afresh: from beside the compositor's window.
    park_pointer();
  }
  x_.move_pointer(compositor_, p.x, p.y);
  pointer_ = p;
  // A move comes as several events (a leave, an enter, a motion, to each of the
  // client's surfaces there), and the last one counts: until they stop coming.
  std::size_t seen = before;
  eventually([&] {
    const std::size_t now = pointer_events();
    const bool settled = now > before && now == seen;
    seen = now;
    return settled;
  });
}

void WaylandWindow::close() {
  // The decoration is a surface of its own, which may come a frame after the window's.
  std::optional<Point> button;
  eventually([&] { return (button = close_button()).has_value(); });
  if (!button) throw std::runtime_error("the window has no close button above it");
  point_at(*button);
  x_.button(1, true);
  x_.button(1, false);
}

void WaylandWindow::resize(int width, int height) {
  // Just beyond the corner, in the border that the decoration draws round the window.
  constexpr int kIntoTheBorder = 3;
  const Size now = size();
  point_at({at_.x + now.width + kIntoTheBorder, at_.y + now.height + kIntoTheBorder});
  // The press makes the client ask the compositor for the resize, which begins with a
  // configure that says so; a move that came before that would move nothing.
  const auto configures = [&] { return occurrences("xdg_toplevel@", ".configure("); };
  const std::size_t before = configures();
  x_.button(1, true);
  eventually([&] { return configures() > before; });
  // The compositor keeps the pointer's moves to itself while it resizes.
  pointer_ = Point{at_.x + width + kIntoTheBorder, at_.y + height + kIntoTheBorder};
  x_.move_pointer(compositor_, pointer_->x, pointer_->y);
  x_.button(1, false);
  eventually([&] { return size() == Size{width, height}; });
}

void WaylandWindow::wheel(int x, int y, int notches) {
  point_at({at_.x + x, at_.y + y});
  x_.turn_wheel(notches);
}

}  // namespace window_test
