#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tmux_driver.hpp"
#include "x_client.hpp"
#include "x_server.hpp"

// A Wayland compositor of the test's own: Debian's weston, with a runtime directory and
// a socket of its own, gone with this object. Nested, it is a window on the test's X
// server with a seat: keys typed into that server through XTEST reach the Wayland client
// that has the focus, and what it shows is read from weston's X window. Headless, it has
// no seat at all: no keyboard, no pointer, as a compositor on a machine with no input.
namespace window_test {

class Weston {
 public:
  enum class Backend { nested, headless };

  // The desktop behind the windows: plain black, no panel.
  static constexpr std::uint32_t kDesktopColour = 0x000000;

  struct Options {
    Backend backend = Backend::nested;
    // The shell module: "desktop-shell.so" gives ordinary windows (xdg_wm_base);
    // "fullscreen-shell.so" offers none.
    std::string shell = "desktop-shell.so";
    int width = 1200;
    int height = 800;
    // Keys that the X server was given symbols of their own (XClient::map_keys): weston
    // builds its keyboard from the layout the server names, not from the server's map,
    // so it is given a layout of its own, the usual one with these keys besides.
    std::vector<MappedKey> keys = {};
  };

  // Nested in `server`'s screen, or headless where the options say so (the server is
  // then not used).
  Weston(const XServer& server, const Options& options);
  ~Weston();
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;

  // What a client needs to find it: WAYLAND_DISPLAY and XDG_RUNTIME_DIR.
  std::vector<std::string> environment() const;
  const std::string& socket_name() const { return socket_; }
  std::filesystem::path socket_path() const { return runtime_.path() / socket_; }
  // The compositor goes away at once, as a crashed one does.
  void kill();
  // The compositor stops answering, as a hung one does, until it is resumed; it goes
  // on by itself before it is taken down.
  void stop();
  void resume();
  // What weston logged, for a failing test's message.
  std::string log() const;

 private:
  tmux_driver::TempDir runtime_;
  std::string socket_ = "wayland-test";
  pid_t pid_ = -1;
};

}  // namespace window_test
