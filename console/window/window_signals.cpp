#include "window_signals.hpp"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace console::window {
namespace {

volatile sig_atomic_t g_ended = 0;
volatile sig_atomic_t g_interrupt = 0;
volatile sig_atomic_t g_wake_fd = -1;

void on_signal(int sig) {
  const int saved = errno;
  if (sig == SIGINT) {
    g_interrupt = 1;
  } else {
    g_ended = 1;
  }
  const int fd = g_wake_fd;
  if (fd >= 0) {
    const char byte = 0;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

SignalWatch::SignalWatch() {
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
  read_fd_ = fds[0];
  write_fd_ = fds[1];
  g_ended = 0;
  g_interrupt = 0;
  g_wake_fd = write_fd_;
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  // The toolkit's own calls go on after a signal; the pipe wakes the wait.
  sa.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    replaced_[i] = sigaction(kSignals[i], &sa, &saved_[i]) == 0;
  }
}

SignalWatch::~SignalWatch() {
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (replaced_[i]) sigaction(kSignals[i], &saved_[i], nullptr);
  }
  if (read_fd_ < 0) return;
  g_wake_fd = -1;
  ::close(read_fd_);
  ::close(write_fd_);
}

void SignalWatch::drain() const {
  char bytes[64];
  while (::read(read_fd_, bytes, sizeof bytes) > 0) {
  }
}

bool SignalWatch::ended() const { return g_ended != 0; }

bool SignalWatch::take_interrupt() {
  if (!g_interrupt) return false;
  g_interrupt = 0;
  return true;
}

void SignalWatch::forget_interrupt() { g_interrupt = 0; }

}  // namespace console::window
