// Wayland displays that cannot take the window: a compositor without a keyboard, one
// without ordinary windows, a socket that is not there, one that never answers and one
// that lets no one in. The game looks before its toolkit starts, says why in one line
// and falls back as for any window that cannot be had; it never dies of a signal, and
// the signals that end a game end it while it looks.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "fake_x_display.hpp"
#include "weston.hpp"
#include "window_game.hpp"

namespace {

using namespace window_test;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// A Wayland socket that never says a word: it takes every connection, or, `full`,
// takes none and has its backlog full, so that a connection waits to be let in.
class SilentSocket {
 public:
  explicit SilentSocket(const std::filesystem::path& path, bool full = false) : path_(path) {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) ||
        listen(listener_, full ? 0 : 8) != 0) {
      throw std::runtime_error("no socket at " + path.string());
    }
    if (full) {
      // One connection waiting fills a backlog of none.
      filler_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address);
      return;
    }
    thread_ = std::thread([this] {
      for (int fd; (fd = accept(listener_, nullptr, nullptr)) >= 0;) {
        accepted_.push_back(fd);
        ++connections_;
      }
    });
  }
  ~SilentSocket() {
    shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (filler_ >= 0) close(filler_);
    close(listener_);
    for (int fd : accepted_) close(fd);
    std::filesystem::remove(path_);
  }
  SilentSocket(const SilentSocket&) = delete;
  SilentSocket& operator=(const SilentSocket&) = delete;

  int connections() const { return connections_; }

 private:
  std::filesystem::path path_;
  int listener_ = -1;
  int filler_ = -1;
  std::vector<int> accepted_;
  std::atomic<int> connections_{0};
  std::thread thread_;
};

// A Wayland display that takes one connection, and is gone for the next: it relays the
// first to a real compositor's socket, then takes its own socket away. The game's look
// at the display finds a compositor that can take the window, and the toolkit's own
// connection after it finds nothing.
class FirstConnectionOnly {
 public:
  FirstConnectionOnly(const std::filesystem::path& path, const std::filesystem::path& to)
      : path_(path) {
    listener_ = listening_at(path);
    thread_ = std::thread([this, to] {
      const int client = accept(listener_, nullptr, nullptr);
      std::filesystem::remove(path_);
      if (client < 0) return;
      const int compositor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_un address = address_of(to);
      if (connect(compositor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        relay(client, compositor);
      }
      close(compositor);
      close(client);
    });
  }
  ~FirstConnectionOnly() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
    std::filesystem::remove(path_);
  }
  FirstConnectionOnly(const FirstConnectionOnly&) = delete;
  FirstConnectionOnly& operator=(const FirstConnectionOnly&) = delete;

 private:
  static sockaddr_un address_of(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
  }
  static int listening_at(const std::filesystem::path& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = address_of(path);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 8) != 0) {
      throw std::runtime_error("no socket at " + path.string());
    }
    return fd;
  }
  // Bytes both ways until either side closes: the look at a display passes no
  // descriptors.
  static void relay(int a, int b) {
    for (;;) {
      pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
      if (poll(fds, 2, 10000) <= 0) return;
      for (int i = 0; i < 2; ++i) {
        if (fds[i].revents == 0) continue;
        char bytes[4096];
        const ssize_t n = read(fds[i].fd, bytes, sizeof bytes);
        if (n <= 0 || write(fds[1 - i].fd, bytes, static_cast<std::size_t>(n)) != n) return;
      }
    }
  }

  std::filesystem::path path_;
  int listener_ = -1;
  std::thread thread_;
};

// The variables of the Wayland display `name` in `runtime_dir`; no X display.
std::vector<std::string> wayland_display(const std::string& name,
                                         const std::filesystem::path& runtime_dir) {
  return {"WAYLAND_DISPLAY=" + name, "XDG_RUNTIME_DIR=" + runtime_dir.string()};
}

Start started(bool asked) {
  Start s;
  if (!asked) s.args.clear();
  return s;
}

class WaylandDisplay : public ::testing::Test {
 protected:
  XServer server_;
  tmux_driver::TempDir runtime_;
};

// With --window: status 2 and the one line, within a few seconds; started as the desktop
// starts it: the same reason, and the game is handed to the desktop's terminal emulator.
TEST_F(WaylandDisplay, ADisplayThatCannotTakeTheWindowIsRefusedInOneLine) {
  const struct {
    const char* name;
    std::optional<Weston::Options> weston;  // none: a socket of the test's own, or none
    bool silent_socket;
    std::string reason;
    bool full = false;  // the silent socket lets no one in
  } cases[] = {
      {"a compositor without a seat", Weston::Options{Weston::Backend::headless}, false,
       "the display wayland-test has no keyboard"},
      {"a compositor without ordinary windows",
       Weston::Options{Weston::Backend::nested, "fullscreen-shell.so"}, false,
       "the display wayland-test offers no desktop windows (no xdg_wm_base)"},
      {"a socket that is not there", std::nullopt, false,
       "the display wayland-test cannot be reached"},
      {"a socket that never answers", std::nullopt, true,
       "the display wayland-test does not answer"},
      {"a socket that lets no one in", std::nullopt, true,
       "the display wayland-test does not answer", true},
  };
  for (const auto& c : cases) {
    for (const bool asked : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (asked ? ", --window" : ", from the desktop"));
      std::optional<Weston> weston;
      std::optional<SilentSocket> silent;
      std::vector<std::string> display = wayland_display("wayland-test", runtime_.path());
      if (c.weston) {
        weston.emplace(server_, *c.weston);
        display = weston->environment();
      } else if (c.silent_socket) {
        silent.emplace(runtime_.path() / "wayland-test", c.full);
      }
      const auto began = Clock::now();
      WindowGame game(display, started(asked));
      const std::optional<int> status = game.wait_for_exit(milliseconds(8000));
      EXPECT_LT(Clock::now() - began, milliseconds(6000));
      const std::string err = game.err();
      if (asked) {
        EXPECT_EQ(status, 2) << err;
        EXPECT_EQ(err, "gamberi: no window can be opened: " + c.reason + "\n");
        EXPECT_EQ(game.out(), "");
      } else {
        // Whatever the terminal emulator makes of a desktop without an X display, the
        // program ended by exiting, not by a signal (-1).
        ASSERT_TRUE(status) << err;
        EXPECT_NE(*status, -1) << err;
        const std::string line =
            "gamberi: no window (" + c.reason + "); playing in the desktop's terminal emulator\n";
        EXPECT_EQ(err.substr(0, line.size()), line) << err;
      }
      silent.reset();
    }
  }
}

// The signals that end a game end it while it waits for a display that never answers,
// with the status of a game cut short, and nothing said.
TEST_F(WaylandDisplay, SignalsEndTheGameWhileItWaitsForTheDisplay) {
  for (const bool full : {false, true}) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
      SCOPED_TRACE(std::string(strsignal(signal)) +
                   (full ? ", waiting to be let in" : ", waiting for an answer"));
      SilentSocket silent(runtime_.path() / "wayland-test", full);
      WindowGame game(wayland_display("wayland-test", runtime_.path()), started(true));
      if (!full) {
        ASSERT_TRUE(eventually([&] { return silent.connections() == 1; })) << game.err();
      }
      std::this_thread::sleep_for(milliseconds(300));
      kill(game.pid(), signal);
      EXPECT_EQ(game.wait_for_exit(milliseconds(1000)), 255) << game.err();
      EXPECT_EQ(game.err(), "");
      EXPECT_EQ(game.out(), "");
    }
  }
}

// A Wayland display that answers the game's look and then cannot be reached by the
// toolkit: the reason is that display's, and the toolkit has not gone on by itself to
// a driver that draws on no screen.
TEST_F(WaylandDisplay, AWaylandDisplayGoneBeforeTheToolkitIsNotLeftForAnother) {
  Weston weston(server_, {});
  std::string compositor_dir;
  for (const std::string& v : weston.environment()) {
    if (v.starts_with("XDG_RUNTIME_DIR=")) compositor_dir = v.substr(v.find('=') + 1);
  }
  const std::filesystem::path once = runtime_.path() / "wayland-once";
  const FirstConnectionOnly display(once,
                                    std::filesystem::path(compositor_dir) / weston.socket_name());
  WindowGame game(wayland_display(once.string(), runtime_.path()), started(true));
  EXPECT_EQ(game.wait_for_exit(milliseconds(8000)), 2) << game.err();
  EXPECT_EQ(game.err(), "gamberi: no window can be opened: the display " + once.string() +
                            " cannot be reached\n");
}

// Where DISPLAY and WAYLAND_DISPLAY are both set and neither display can take the
// window, X11 is tried first and Wayland after it, and the one line says why for each.
TEST_F(WaylandDisplay, EveryDisplayTriedSaysWhyOnTheLine) {
  const struct {
    const char* name;
    FakeXDisplay::Kind x;
    const char* x_reason;
  } cases[] = {
      {"an X display that cannot be reached", FakeXDisplay::Kind::refuses, "cannot be reached"},
      {"an X display that does not answer", FakeXDisplay::Kind::says_nothing, "does not answer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FakeXDisplay x(c.x);
    Weston weston(server_, {Weston::Backend::headless});
    std::vector<std::string> display = weston.environment();
    display.push_back("DISPLAY=" + x.display());
    WindowGame game(display, started(true));
    EXPECT_EQ(game.wait_for_exit(milliseconds(8000)), 2) << game.err();
    EXPECT_EQ(game.err(), "gamberi: no window can be opened: the display " + x.display() + " " +
                              c.x_reason + "; the display wayland-test has no keyboard\n");
  }
}

// SDL_VIDEODRIVER names the drivers to try, in order, also where DISPLAY is set: a
// Wayland display named there is looked at first too, and the next driver taken when
// it cannot take the window.
TEST_F(WaylandDisplay, DriversNamedBySdlVideoDriverInTheirOrder) {
  constexpr int kOpens = -2;
  XClient x(server_.display());
  const struct {
    const char* name;
    const char* drivers;
    int status;  // kOpens: the window opens on the X server

    std::string err;
  } cases[] = {
      {"Wayland alone", "wayland", 2,
       "gamberi: no window can be opened: the display wayland-test has no keyboard\n"},
      {"Wayland, then X11", "wayland,x11", kOpens, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Weston weston(server_, {Weston::Backend::headless});
    std::vector<std::string> display = weston.environment();
    display.push_back("DISPLAY=" + server_.display());
    display.push_back(std::string("SDL_VIDEODRIVER=") + c.drivers);
    WindowGame game(display, started(true));
    if (c.status == kOpens) {
      open_window(x, game);
      EXPECT_EQ(game.err(), c.err);
    } else {
      EXPECT_EQ(game.wait_for_exit(milliseconds(8000)), c.status);
      EXPECT_EQ(game.err(), c.err);
    }
  }
}

}  // namespace
