/*
 * Takes the selection of a Wayland seat and hands its text to those who ask for it. serve runs on
 * the thread the constructor starts: it connects, binds the globals, sets the selection and then
 * loops over the display's events. Those events come back through the free functions below, and
 * on_send sorts the descriptors it gets into queues. The loop gives each queued descriptor to a
 * writer thread running write_to. The queues need no lock, since on_send runs inside serve's own
 * dispatching.
 */
#include "wayland_clipboard_owner.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace window_test {
namespace {

// The text's type that owners offer and the game asks for.
constexpr const char* kTextType = "text/plain;charset=utf-8";
// weston keeps a copy of a selection, for when its owner goes, in the first type
// offered: a type of the test's own, so that only the game's reads count as served.
constexpr const char* kCompositorsCopyType = "application/x-gamberi-test-copy";

struct Globals {
  wl_seat* seat = nullptr;
  wl_data_device_manager* manager = nullptr;
};

void on_global(void* data, wl_registry* registry, uint32_t id, const char* interface, uint32_t) {
  auto* globals = static_cast<Globals*>(data);
  // With several seats the first one announced is kept.
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
    globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, id, &wl_seat_interface, 1));
  }
  if (std::strcmp(interface, wl_data_device_manager_interface.name) == 0) {
    globals->manager = static_cast<wl_data_device_manager*>(
        wl_registry_bind(registry, id, &wl_data_device_manager_interface, 1));
  }
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {on_global, on_global_remove};

void on_target(void*, wl_data_source*, const char*) {}
void on_send(void* data, wl_data_source*, const char* mime_type, int32_t fd) {
  static_cast<WaylandClipboardOwner*>(data)->on_send(mime_type, fd);
}
void on_cancelled(void* data, wl_data_source*) {
  static_cast<WaylandClipboardOwner*>(data)->on_cancelled();
}
void on_drop(void*, wl_data_source*) {}
void on_finished(void*, wl_data_source*) {}
void on_action(void*, wl_data_source*, uint32_t) {}
// The slots follow the protocol's order of events. Unused ones hold empty functions, since
// libwayland aborts on an event whose slot is null.
const wl_data_source_listener kSource = {on_target, on_send,     on_cancelled,
                                         on_drop,   on_finished, on_action};

wl_display* connect_to(const std::filesystem::path& socket) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) close(fd);
    return nullptr;
  }
  // From here the display owns the descriptor, and wl_display_disconnect closes it.
  return wl_display_connect_to_fd(fd);
}

}  // namespace

WaylandClipboardOwner::WaylandClipboardOwner(const std::filesystem::path& socket, std::string text,
                                             Serving serving)
    : socket_(socket),
      text_(std::move(text)),
      serving_(serving),
      thread_(
          [this](const std::atomic<bool>& stop, std::atomic<bool>& ready) { serve(stop, ready); },
          "the clipboard could not be taken") {}

// The descriptor is this side's to close. Requests for other types count in asked_ too, and their
// asker reads an end of file with no bytes.
void WaylandClipboardOwner::on_send(const char* mime_type, int fd) {
  ++asked_;
  if (std::strcmp(mime_type, kTextType) != 0) {
    close(fd);
  } else if (serving_.answers) {
    to_write_.push_back(fd);
  } else {
    // Left open and never written: the asker waits as for an owner that hangs.
    held_.push_back(fd);
  }
}

void WaylandClipboardOwner::write_to(int fd, const std::atomic<bool>& stop) {
  // On a blocking pipe, a write larger than the room left would sleep past `stop`.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  // With 10 bytes of text and increments of 4, the pieces end at 4, 8 and 10, with a gap before
  // the second and third. Zero means the whole text in one piece.
  const std::size_t piece = serving_.increments_of > 0 ? serving_.increments_of : text_.size();
  std::size_t at = 0;
  for (int pieces = 0; at < text_.size() && !stop; ++pieces) {
    // With a hang after 2 of those pieces, 8 bytes are out and served_ stays as it was. A text
    // that ends by then never hangs, as the loop is over first.
    if (serving_.pieces_before_it_hangs > 0 && pieces == serving_.pieces_before_it_hangs) {
      // Hung: the pipe stays open, and nothing more comes.
      while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      break;
    }
    if (pieces > 0) std::this_thread::sleep_for(kPieceGap);
    const std::size_t end = std::min(text_.size(), at + piece);
    while (at < end && !stop) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      if (p.revents & (POLLERR | POLLHUP)) {
        close(fd);
        return;  // the asker has gone
      }
      const ssize_t n = write(fd, text_.data() + at, end - at);
      if (n > 0) at += static_cast<std::size_t>(n);
      // A full pipe or an interrupted call leaves `at` where it was, and the write is tried again.
      if (n < 0 && errno != EAGAIN && errno != EINTR) {
        close(fd);
        return;
      }
    }
  }
  // Counted before the close, so that the count is up once the asker sees the end of the text. An
  // empty text counts at once.
  if (at == text_.size()) ++served_;
  close(fd);
}

void WaylandClipboardOwner::serve(const std::atomic<bool>& stop, std::atomic<bool>& ready) {
  wl_display* display = connect_to(socket_);
  if (display == nullptr) return;
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, &globals);
  // When this returns, on_global has run for the globals the compositor had to announce.
  wl_display_roundtrip(display);
  if (globals.seat == nullptr || globals.manager == nullptr) {
    wl_display_disconnect(display);
    return;
  }
  wl_data_source* source = wl_data_device_manager_create_data_source(globals.manager);
  wl_data_source_add_listener(source, &kSource, this);
  wl_data_source_offer(source, kCompositorsCopyType);
  wl_data_source_offer(source, kTextType);
  wl_data_device* device = wl_data_device_manager_get_data_device(globals.manager, globals.seat);
  // The compositor takes a selection whose serial is not older than the one it holds:
  // there is none before it.
  wl_data_device_set_selection(device, source, 0);
  // A refusal would arrive as a cancelled event within this round trip, so taken_ is settled
  // before owning_ is read, and owning_ before `ready` is seen.
  wl_display_roundtrip(display);
  owning_ = !taken_;
  ready = true;
  std::vector<std::thread> writers;
  while (!stop && wl_display_dispatch_pending(display) >= 0) {
    // The writers refer to `stop` and to this object, so serve must join them before it returns.
    for (const int fd : to_write_) writers.emplace_back([this, fd, &stop] { write_to(fd, stop); });
    to_write_.clear();
    wl_display_flush(display);
    // Nonzero means events are already queued: they are dispatched first, or the poll could sleep
    // on them.
    if (wl_display_prepare_read(display) != 0) continue;
    pollfd p{wl_display_get_fd(display), POLLIN, 0};
    // A prepared read must end in a read or a cancel. The read just queues events, whose handlers
    // run at the next dispatch, and the 50 ms bound how late `stop` is noticed.
    if (poll(&p, 1, 50) > 0) {
      if (wl_display_read_events(display) < 0) break;
    } else {
      wl_display_cancel_read(display);
    }
  }
  // A writer that hangs ends at `stop` alone, so after a lost connection this waits for it.
  for (std::thread& t : writers) t.join();
  for (const int fd : held_) close(fd);
  wl_data_device_destroy(device);
  wl_data_source_destroy(source);
  wl_data_device_manager_destroy(globals.manager);
  wl_seat_destroy(globals.seat);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
}

}  // namespace window_test
