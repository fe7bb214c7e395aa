#include "wayland_probe.hpp"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace console::window {
namespace {

using Clock = std::chrono::steady_clock;

// The socket that WAYLAND_DISPLAY names, as the Wayland library finds it.
std::optional<std::string> socket_path(const std::string& name) {
  if (name.starts_with('/')) return name;
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (dir == nullptr || *dir == '\0') return std::nullopt;
  return std::string(dir) + "/" + name;
}

enum class Connected { yes, unreachable, silent, signalled };

// A connect that gives up at `deadline`, or when a signal ends the game: a compositor
// that never accepts fills its backlog, and a blocking connect would then wait for it
// for ever.
Connected connect_by(const std::string& path, SignalWatch& signals, Clock::time_point deadline,
                     int& fd) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return Connected::unreachable;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return Connected::unreachable;
  for (;;) {
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      return Connected::yes;
    }
    if (errno != EAGAIN && errno != EINTR) break;
    const bool signalled = signals.ended() || signals.take_interrupt();
    if (signalled || Clock::now() >= deadline) {
      close(fd);
      return signalled ? Connected::signalled : Connected::silent;
    }
    // The backlog makes room without a word: try again a little later, woken early by
    // a signal.
    pollfd wake{signals.fd(), POLLIN, 0};
    if (poll(&wake, 1, 10) > 0) signals.drain();
  }
  close(fd);
  return Connected::unreachable;
}

// What the display has shown so far.
struct Findings {
  wl_registry* registry = nullptr;
  std::vector<wl_seat*> seats;
  bool wm_base = false;
  bool keyboard = false;
};

void on_capabilities(void* data, wl_seat*, uint32_t capabilities) {
  if (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) static_cast<Findings*>(data)->keyboard = true;
}
void on_seat_name(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {on_capabilities, on_seat_name};

void on_global(void* data, wl_registry* registry, uint32_t id, const char* interface, uint32_t) {
  auto* found = static_cast<Findings*>(data);
  if (std::strcmp(interface, "xdg_wm_base") == 0) found->wm_base = true;
  if (std::strcmp(interface, wl_seat_interface.name) == 0) {
    // Version 1 has the capabilities, which the compositor sends as soon as it is bound.
    auto* seat = static_cast<wl_seat*>(wl_registry_bind(registry, id, &wl_seat_interface, 1));
    if (seat == nullptr) return;
    found->seats.push_back(seat);
    wl_seat_add_listener(seat, &kSeatListener, found);
  }
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {on_global, on_global_remove};

void on_done(void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }
const wl_callback_listener kDoneListener = {on_done};

enum class Waited { answered, silent, broken, signalled };

// One round trip: the compositor has dealt with every request sent before it, and its
// replies have been dispatched. Sleeps on the connection and the signal pipe together,
// never past `deadline`.
Waited round_trip(wl_display* display, SignalWatch& signals, Clock::time_point deadline) {
  bool done = false;
  wl_callback* sync = wl_display_sync(display);
  if (sync == nullptr) return Waited::broken;
  wl_callback_add_listener(sync, &kDoneListener, &done);
  Waited waited = Waited::answered;
  while (!done) {
    if (signals.ended() || signals.take_interrupt()) {
      waited = Waited::signalled;
      break;
    }
    // Replies already read are dispatched before the next read may start.
    if (wl_display_prepare_read(display) != 0) {
      if (wl_display_dispatch_pending(display) < 0) {
        waited = Waited::broken;
        break;
      }
      continue;
    }
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display);
      waited = Waited::broken;
      break;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      wl_display_cancel_read(display);
      waited = Waited::silent;
      break;
    }
    pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {signals.fd(), POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(left.count()));
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      if (wl_display_read_events(display) < 0) {
        waited = Waited::broken;
        break;
      }
    } else {
      wl_display_cancel_read(display);
    }
    if (fds[1].revents & POLLIN) signals.drain();
    if (wl_display_dispatch_pending(display) < 0) {
      waited = Waited::broken;
      break;
    }
  }
  wl_callback_destroy(sync);
  return waited;
}

// The globals, then the seats' capabilities, which come once they are bound.
Waited look(wl_display* display, SignalWatch& signals, Clock::time_point deadline,
            Findings& found) {
  found.registry = wl_display_get_registry(display);
  if (found.registry == nullptr) return Waited::broken;
  wl_registry_add_listener(found.registry, &kRegistryListener, &found);
  const Waited globals = round_trip(display, signals, deadline);
  if (globals != Waited::answered || found.seats.empty()) return globals;
  return round_trip(display, signals, deadline);
}

}  // namespace

WaylandLook look_at_wayland_display(const std::string& name, SignalWatch& signals,
                                    std::chrono::milliseconds patience) {
  using Verdict = WaylandLook::Verdict;
  const Clock::time_point deadline = Clock::now() + patience;
  const std::string display_named = "the display " + name;
  const auto refused = [&](const std::string& why) {
    return WaylandLook{Verdict::refused, display_named + " " + why};
  };
  const std::optional<std::string> path = socket_path(name);
  if (!path) return refused("cannot be reached (XDG_RUNTIME_DIR is not set)");
  int fd = -1;
  switch (connect_by(*path, signals, deadline, fd)) {
    case Connected::yes:
      break;
    case Connected::unreachable:
      return refused("cannot be reached");
    case Connected::silent:
      return refused("does not answer");
    case Connected::signalled:
      return {Verdict::ended, {}};
  }
  // The display owns the descriptor from here on, also when it fails.
  wl_display* display = wl_display_connect_to_fd(fd);
  if (display == nullptr) return refused("cannot be reached");
  Findings found;
  const Waited waited = look(display, signals, deadline, found);
  for (wl_seat* seat : found.seats) wl_seat_destroy(seat);
  if (found.registry != nullptr) wl_registry_destroy(found.registry);
  wl_display_disconnect(display);

  switch (waited) {
    case Waited::signalled:
      return {Verdict::ended, {}};
    case Waited::silent:
      return refused("does not answer");
    case Waited::broken:
      return refused("broke off the connection");
    case Waited::answered:
      break;
  }
  if (!found.wm_base) return refused("offers no desktop windows (no xdg_wm_base)");
  if (!found.keyboard) return refused("has no keyboard");
  return {Verdict::usable, {}};
}

}  // namespace console::window
