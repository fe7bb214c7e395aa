#include "desktop.hpp"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "cell_reader.hpp"
#include "game_screens.hpp"
#include "wayland_clipboard_owner.hpp"
#include "wayland_window.hpp"
#include "x11_window.hpp"
#include "x_clipboard_owner.hpp"

namespace window_test {
namespace {

// The class that weston gives its X window.
constexpr const char* kCompositorClass = "Weston Compositor";

}  // namespace

std::string name_of(WindowSystem system) { return system == WindowSystem::x11 ? "X11" : "Wayland"; }

Desktop::Desktop(WindowSystem system, const std::u32string& keys) : system_(system) {
  const std::vector<MappedKey> mapped =
      keys.empty() ? std::vector<MappedKey>() : x_->map_keys(keys);
  if (system_ == WindowSystem::wayland) {
    // The server's pointer starts in the middle of its screen: where weston's window
    // comes, it would take the pointer in and draw it over the game's window.
    x_->pointer_to_corner();
    Weston::Options options;
    options.keys = mapped;
    weston_.emplace(server_, options);
  }
}

std::vector<std::string> Desktop::display() const {
  if (!weston_) return {"DISPLAY=" + server_.display()};
  std::vector<std::string> env = weston_->environment();
  env.push_back("WAYLAND_DEBUG=client");
  // A sanitized game does not look for leaks here: the toolkit's Wayland stack (its
  // software GL, libdecor and its plugin, pango's fonts) keeps memory to the end of the
  // process, much of it in libraries unloaded by then, whose frames no suppression can
  // name. The same games on X11 still look for the program's own.
  if (const char* options = std::getenv("ASAN_OPTIONS")) {
    env.push_back(std::string("ASAN_OPTIONS=") + options + ":detect_leaks=0");
  }
  return env;
}

std::unique_ptr<GameWindow> Desktop::open_window(const WindowGame& game,
                                                 std::chrono::milliseconds wait) {
  const CellReader cells;
  if (!weston_) {
    const auto w = x_->wait_for_window(game.pid(), wait);
    if (!w) throw std::runtime_error("no window: " + game.err());
    // The X window is there before the game has opened it, while signals still end
    // the program at once: the game is there once its opening screen shows.
    const bool shown = eventually(
        [&] {
          return cells.differences(x_->image(*w), game_screens::opening(), 25, 80, kOpeningCursor)
              .empty();
        },
        wait);
    if (!shown) throw std::runtime_error("the window shows no opening screen: " + game.err());
    return std::make_unique<X11Window>(*x_, *w);
  }
  const auto compositor = x_->wait_for_class(kCompositorClass, wait);
  if (!compositor) throw std::runtime_error("weston shows no window: " + weston_->log());
  std::optional<Point> at;
  eventually(
      [&] {
        at = cells.find(x_->image(*compositor), game_screens::opening(), 25, 80, kOpeningCursor);
        return at.has_value();
      },
      wait);
  if (!at) {
    throw std::runtime_error("no game's window in weston's: " + game.err() +
                             "\nweston: " + weston_->log());
  }
  const Size size{80 * cells.cell_width(), 25 * cells.cell_height()};
  return std::make_unique<WaylandWindow>(*x_, *compositor, *at, size,
                                         [&game] { return game.protocol(); });
}

void Desktop::press_at_once(const WindowGame& game, const std::vector<std::string>& keys) {
  const std::size_t burst = weston_ ? kWaylandBurst : keys.size();
  // Each key is two events, its press and its release.
  const auto keys_given = [&] {
    const std::string log = game.protocol();
    std::size_t events = 0;
    for (std::size_t at = 0; (at = log.find(".key(", at)) != std::string::npos; ++at) ++events;
    return events / 2;
  };
  const std::size_t before = weston_ ? keys_given() : 0;
  for (std::size_t from = 0; from < keys.size(); from += burst) {
    const std::size_t to = std::min(keys.size(), from + burst);
    for (std::size_t i = from; i < to; ++i) x_->key(keys[i]);
    if (weston_) eventually([&] { return keys_given() >= before + to; });
  }
}

std::unique_ptr<ClipboardOwner> Desktop::own_clipboard(std::string text,
                                                       ClipboardOwner::Serving serving) {
  if (weston_) {
    return std::make_unique<WaylandClipboardOwner>(weston_->socket_path(), std::move(text),
                                                   serving);
  }
  return std::make_unique<XClipboardOwner>(server_.display(), std::move(text), serving);
}

void Desktop::kill_display() {
  if (weston_) {
    weston_->kill();
  } else {
    // Xlib ends the process when a connection it still holds breaks.
    x_.reset();
    server_.kill();
  }
}

void Desktop::stop_display() {
  if (weston_) {
    weston_->stop();
  } else {
    server_.stop();
  }
}

void Desktop::resume_display() {
  if (weston_) {
    weston_->resume();
  } else {
    server_.resume();
  }
}

}  // namespace window_test
