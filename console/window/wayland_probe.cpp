#include "wayland_probe.hpp"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "console/posix/owned_fd.hpp"
#include "console/posix/poll_deadline.hpp"

namespace console::window {
namespace {

using Clock = std::chrono::steady_clock;

enum class Connected { yes, unreachable, silent };

// A connect that gives up at `deadline`: a compositor that never accepts fills its
// backlog, and a blocking connect would then wait for it for ever.
Connected connect_by(const posix::OwnedFd& fd, const std::string& path,
                     Clock::time_point deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd.fd() < 0 || path.size() >= sizeof address.sun_path) return Connected::unreachable;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  for (;;) {
    if (connect(fd.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      return Connected::yes;
    }
    if (errno != EAGAIN && errno != EINTR) return Connected::unreachable;
    if (Clock::now() >= deadline) return Connected::silent;
    // The backlog makes room without a word: try again a little later.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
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

enum class Waited { answered, silent, broken };

// One round trip: the compositor has dealt with every request sent before it, and its
// replies have been dispatched. Sleeps on the connection, never past `deadline`.
Waited round_trip(wl_display* display, Clock::time_point deadline) {
  bool done = false;
  wl_callback* sync = wl_display_sync(display);
  if (sync == nullptr) return Waited::broken;
  wl_callback_add_listener(sync, &kDoneListener, &done);
  Waited waited = Waited::answered;
  while (!done) {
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
    const int wait_ms = posix::poll_ms_until(deadline);
    if (wait_ms == 0) {
      wl_display_cancel_read(display);
      waited = Waited::silent;
      break;
    }
    pollfd p{wl_display_get_fd(display), POLLIN, 0};
    const int ready = poll(&p, 1, wait_ms);
    if (ready > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
      if (wl_display_read_events(display) < 0) {
        waited = Waited::broken;
        break;
      }
    } else {
      wl_display_cancel_read(display);
    }
    if (wl_display_dispatch_pending(display) < 0) {
      waited = Waited::broken;
      break;
    }
  }
  wl_callback_destroy(sync);
  return waited;
}

// The globals, then the seats' capabilities, which come once they are bound.
Waited look(wl_display* display, Clock::time_point deadline, Findings& found) {
  found.registry = wl_display_get_registry(display);
  if (found.registry == nullptr) return Waited::broken;
  wl_registry_add_listener(found.registry, &kRegistryListener, &found);
  const Waited globals = round_trip(display, deadline);
  if (globals != Waited::answered || found.seats.empty()) return globals;
  return round_trip(display, deadline);
}

}  // namespace

std::optional<std::string> wayland_socket_path(const std::string& name) {
  if (name.starts_with('/')) return name;
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (dir == nullptr || *dir == '\0') return std::nullopt;
  return std::string(dir) + "/" + name;
}

std::string wayland_display_name() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return name != nullptr && *name != '\0' ? name : "wayland-0";
}

std::optional<SetupProblem> look_at_wayland_display(const std::string& name,
                                                    std::chrono::milliseconds patience) {
  const Clock::time_point deadline = Clock::now() + patience;
  const std::optional<std::string> path = wayland_socket_path(name);
  if (!path) {
    return SetupProblem(SetupFailure::display_unreachable, name, "XDG_RUNTIME_DIR is not set");
  }
  posix::OwnedFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  switch (connect_by(fd, *path, deadline)) {
    case Connected::yes:
      break;
    case Connected::unreachable:
      return SetupProblem(SetupFailure::display_unreachable, name);
    case Connected::silent:
      return SetupProblem(SetupFailure::display_silent, name);
  }
  // The display owns the descriptor from here on, also when it fails.
  wl_display* display = wl_display_connect_to_fd(fd.release());
  if (display == nullptr) return SetupProblem(SetupFailure::display_unreachable, name);
  Findings found;
  const Waited waited = look(display, deadline, found);
  for (wl_seat* seat : found.seats) wl_seat_destroy(seat);
  if (found.registry != nullptr) wl_registry_destroy(found.registry);
  wl_display_disconnect(display);

  switch (waited) {
    case Waited::silent:
      return SetupProblem(SetupFailure::display_silent, name);
    case Waited::broken:
      return SetupProblem(SetupFailure::display_broke_off, name);
    case Waited::answered:
      break;
  }
  if (!found.wm_base) return SetupProblem(SetupFailure::no_desktop_windows, name);
  if (!found.keyboard) return SetupProblem(SetupFailure::no_keyboard, name);
  return std::nullopt;
}

}  // namespace console::window
