#include "wayland_start_guard.hpp"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "exit_deadlines.hpp"

namespace console::window {
namespace {

// Made before the handler can run: it only reads them.
sockaddr_un g_socket{};
socklen_t g_socket_length = 0;
char g_line[256] = "";
struct sigaction g_before_segv {};
struct sigaction g_before_bus {};

// Whether the compositor is gone. A dying compositor's connections close before its
// socket does, so the socket may still take a connection for a moment after the
// toolkit's has broken: such a connection is reset as the socket closes. So the
// compositor is asked for a round trip (the display's sync request, the first thing
// any client may ask) and counts as there only once it answers; where it stays silent
// there is nothing to tell by, and it counts as there. Uses only calls that are safe in
// a signal handler.
bool compositor_gone() {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  bool gone = false;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&g_socket), g_socket_length) != 0) {
    // A full backlog: a compositor that takes connections, only slowly.
    gone = errno != EAGAIN;
  } else {
    // wl_display (object 1) sync (request 0, 12 bytes), its callback to be object 2.
    const uint32_t sync[3] = {1, (12u << 16) | 0u, 2};
    if (send(fd, sync, sizeof sync, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof sync)) {
      gone = true;
    } else {
      pollfd ready{fd, POLLIN, 0};
      int n = 0;
      do {
        n = poll(&ready, 1, static_cast<int>(kCompositorAnswerBound.count()));
      } while (n < 0 && errno == EINTR);
      if (n > 0) {
        char byte = 0;
        gone = recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
      }
    }
  }
  close(fd);
  return gone;
}

void on_fault(int sig, siginfo_t* info, void*) {
  const int saved_errno = errno;
  // Sent by a process (kill, raise) rather than raised by the processor.
  const bool sent = info == nullptr || info->si_code <= 0;
  if (!sent && ExitDeadlines::opening() && compositor_gone()) {
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, g_line, std::strlen(g_line));
    ExitDeadlines::end_now();
  }
  sigaction(sig, sig == SIGSEGV ? &g_before_segv : &g_before_bus, nullptr);
  errno = saved_errno;
  // A fault comes again as the handler returns, to the action it had before; a signal
  // sent would not, and is sent again, with nothing blocking it.
  if (sent) raise(sig);
}

}  // namespace

WaylandStartGuard::WaylandStartGuard(const std::string& display, const std::string& socket) {
  if (socket.size() >= sizeof g_socket.sun_path) return;
  g_socket = {};
  g_socket.sun_family = AF_UNIX;
  std::memcpy(g_socket.sun_path, socket.c_str(), socket.size() + 1);
  g_socket_length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socket.size() + 1);
  const std::string line =
      "gamberi: the display " + display + " went away while the window was opening\n";
  std::strncpy(g_line, line.c_str(), sizeof g_line - 2);
  g_line[sizeof g_line - 2] = '\n';
  g_line[sizeof g_line - 1] = '\0';
  struct sigaction action {};
  action.sa_sigaction = on_fault;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigaction(SIGSEGV, &action, &g_before_segv);
  sigaction(SIGBUS, &action, &g_before_bus);
  taken_ = true;
}

WaylandStartGuard::~WaylandStartGuard() {
  if (!taken_) return;
  sigaction(SIGBUS, &g_before_bus, nullptr);
  sigaction(SIGSEGV, &g_before_segv, nullptr);
}

}  // namespace console::window
