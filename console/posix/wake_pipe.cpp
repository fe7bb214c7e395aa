/*
 * Publishes the pipe's write end in a global, where a signal handler finds it.
 */
#include "wake_pipe.hpp"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace console::posix {
namespace {

volatile sig_atomic_t g_wake_fd = -1;

}  // namespace

WakePipe::WakePipe() {
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    error_ = errno;
    return;
  }
  read_fd_ = fds[0];
  write_fd_ = fds[1];
  g_wake_fd = write_fd_;
}

WakePipe::~WakePipe() {
  if (read_fd_ < 0) return;
  // Withdrawn before the close, so no handler writes to a reused descriptor.
  g_wake_fd = -1;
  ::close(read_fd_);
  ::close(write_fd_);
}

void WakePipe::drain() const {
  char bytes[64];
  // O_NONBLOCK makes an empty pipe end the loop.
  while (::read(read_fd_, bytes, sizeof bytes) > 0) {
  }
}

void wake_from_handler() {
  const int saved = errno;
  const int fd = g_wake_fd;
  if (fd >= 0) {
    const char byte = 0;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
  }
  // The interrupted code may still have to read errno.
  errno = saved;
}

}  // namespace console::posix
