#include "quiet_write.hpp"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

#include "console/posix/poll_deadline.hpp"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kQuieted[] = {SIGPIPE, SIGXFSZ};

// How long a line the program can do without may wait for room, in all.
constexpr std::chrono::milliseconds kLinePatience{1000};
// What goes in one write once the descriptor has said it has room: no more than a pipe
// and a terminal then take without blocking.
constexpr std::size_t kPieceAfterPoll = 256;

// The two signals held back for as long as this lives. One that a failed write raised
// meanwhile is taken away before they are let through again; one that was already
// waiting is left as it was.
class QuietSignals {
 public:
  QuietSignals() {
    sigset_t quiet;
    sigemptyset(&quiet);
    for (int sig : kQuieted) sigaddset(&quiet, sig);
    sigprocmask(SIG_BLOCK, &quiet, &before_);
    sigpending(&pending_before_);
  }
  ~QuietSignals() {
    sigset_t pending;
    sigpending(&pending);
    for (int sig : kQuieted) {
      if (!sigismember(&pending, sig) || sigismember(&pending_before_, sig)) continue;
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, sig);
      const timespec now{};
      sigtimedwait(&one, nullptr, &now);
    }
    sigprocmask(SIG_SETMASK, &before_, nullptr);
  }
  QuietSignals(const QuietSignals&) = delete;
  QuietSignals& operator=(const QuietSignals&) = delete;

 private:
  sigset_t before_;
  sigset_t pending_before_;
};

// Waits until `fd` has room, until `give_up` if there is one. Says whether to write:
// not when the time is up. An error or a hang-up is found by the write that follows.
bool wait_for_room(int fd, std::optional<Clock::time_point> give_up) {
  for (;;) {
    int wait_ms = -1;
    if (give_up) {
      wait_ms = console::posix::poll_ms_until(*give_up);
      if (wait_ms == 0) return false;
    }
    pollfd p{fd, POLLOUT, 0};
    const int ready = poll(&p, 1, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    return ready != 0;
  }
}

bool write_all(int fd, std::string_view bytes, std::optional<Clock::time_point> give_up) {
  const QuietSignals quiet;
  while (!bytes.empty()) {
    // A blocking descriptor is asked first where the wait is bounded: a write that
    // blocked could not be given up.
    if (give_up && !wait_for_room(fd, give_up)) return false;
    const std::size_t piece = give_up ? std::min(bytes.size(), kPieceAfterPoll) : bytes.size();
    const ssize_t n = ::write(fd, bytes.data(), piece);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Left non-blocking by whoever shares it.
      if (!wait_for_room(fd, give_up)) return false;
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool write_quietly(int fd, std::string_view bytes) { return write_all(fd, bytes, std::nullopt); }

bool write_line_quietly(int fd, std::string_view line) {
  return write_all(fd, line, Clock::now() + kLinePatience);
}

}  // namespace app
