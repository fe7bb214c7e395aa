#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clipboard_owner.hpp"
#include "game_window.hpp"
#include "weston.hpp"
#include "window_game.hpp"
#include "x_client.hpp"
#include "x_server.hpp"

// The desktop a window test plays on, either window system: an X server of the test's
// own, and on Wayland weston nested in it. Keys and the mouse go through the X server
// (XTEST) either way; the game's window is read as the desktop shows it.
namespace window_test {

enum class WindowSystem { x11, wayland };

// "X11" or "Wayland", for the names of parameterised tests.
std::string name_of(WindowSystem system);

class Desktop {
 public:
  // `keys`: characters that the X server's keyboard lacks, given keys of their own
  // first (XClient::map_keys), which weston is given too.
  explicit Desktop(WindowSystem system, const std::u32string& keys = U"");

  WindowSystem system() const { return system_; }
  const XServer& server() const { return server_; }
  XClient& x() { return *x_; }

  // The variables that put a game on this desktop, and no other display: on Wayland
  // with the game's protocol log on, for what it tells the compositor.
  std::vector<std::string> display() const;

  // The game's window once it shows the opening screen, with the keyboard's focus;
  // throws, and so fails the test with what the game said, if none does within `wait`.
  std::unique_ptr<GameWindow> open_window(
      const WindowGame& game, std::chrono::milliseconds wait = std::chrono::seconds(10));

  // Presses and releases each of `keys` (named as XClient::key names them) without a
  // pause. On Wayland the compositor holds only so much for a client (libwayland's
  // fixed buffers) and drops one that a single burst overflows, however fast it reads:
  // there they go in bursts of kWaylandBurst, each once the game has been given the
  // last.
  void press_at_once(const WindowGame& game, const std::vector<std::string>& keys);
  static constexpr std::size_t kWaylandBurst = 128;

  // A program of the desktop's own that holds the clipboard with `text`: an X client, or
  // a Wayland client of the compositor.
  std::unique_ptr<ClipboardOwner> own_clipboard(std::string text,
                                                ClipboardOwner::Serving serving = {});

  // The display goes away at once, as a crashed one does: the X server (the test's
  // client is gone from then on), or the compositor.
  void kill_display();
  // The display stops answering, as a hung one does, until it is resumed: the X
  // server, or the compositor. The test's client must not wait on a stopped server.
  void stop_display();
  void resume_display();

 private:
  WindowSystem system_;
  XServer server_;
  std::optional<XClient> x_{std::in_place, server_.display()};
  std::optional<Weston> weston_;
};

}  // namespace window_test
