#include "stream_descriptor.hpp"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "fd_above_standard.hpp"

namespace console::stream {

namespace {

// The memory devices that never keep anyone waiting: null, zero, full, random, urandom.
bool never_waits(const struct stat& st) {
  if (!S_ISCHR(st.st_mode) || major(st.st_rdev) != 1) return false;
  const unsigned minor_number = minor(st.st_rdev);
  return minor_number == 3 || minor_number == 5 || minor_number == 7 || minor_number == 8 ||
         minor_number == 9;
}

}  // namespace

Descriptor::Descriptor(int fd, Direction direction, const StreamSignals& signals)
    : fd_(fd), direction_(direction), signals_(signals) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return;  // closed: its first read or write fails
  if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode) || never_waits(st)) {
    mode_ = Mode::file;
  } else if (S_ISSOCK(st.st_mode)) {
    mode_ = Mode::socket;
  } else if (const int flags = fcntl(fd, F_GETFL); flags >= 0 && (flags & O_NONBLOCK) != 0) {
    mode_ = Mode::nonblocking;
  } else if (direction == Direction::out && isatty(fd)) {
    // A terminal that polls writable may still have room for a few bytes only.
    open_own_description();
  } else if (direction == Direction::out && S_ISFIFO(st.st_mode)) {
    may_open_own_ = true;
  }
  // Other character devices are left polled: opening one again can have effects of
  // its own. Input is polled: a read of what polled readable never waits.
}

Descriptor::~Descriptor() {
  if (own_ >= 0) close(own_);
}

void Descriptor::open_own_description() {
  may_open_own_ = false;
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd_);
  const int fd = above_standard(open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd < 0) return;
  struct stat was {};
  struct stat is {};
  if (fstat(fd_, &was) != 0 || fstat(fd, &is) != 0 || was.st_dev != is.st_dev ||
      was.st_ino != is.st_ino) {
    close(fd);
    return;
  }
  own_ = fd;
  fd_ = fd;
  mode_ = Mode::nonblocking;
}

ssize_t Descriptor::read_now(char* buffer, std::size_t size) {
  return mode_ == Mode::socket ? recv(fd_, buffer, size, MSG_DONTWAIT) : read(fd_, buffer, size);
}

ssize_t Descriptor::write_now(const char* bytes, std::size_t size) {
  return mode_ == Mode::socket ? send(fd_, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL)
                               : write(fd_, bytes, size);
}

template <typename Transfer>
ssize_t Descriptor::move(std::size_t size, Transfer transfer) {
  const short ready = direction_ == Direction::in ? POLLIN : POLLOUT;
  for (;;) {
    signals_.check();
    std::size_t n = size;
    if (mode_ == Mode::polled) {
      signals_.wait(fd_, ready);
      // A pipe that polls writable has room for this much at least.
      if (direction_ == Direction::out) n = std::min<std::size_t>(n, PIPE_BUF);
    }
    const ssize_t moved = transfer(n);
    if (moved >= 0) return moved;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    if (mode_ != Mode::polled) signals_.wait(fd_, ready);
  }
}

ssize_t Descriptor::read_some(char* buffer, std::size_t size) {
  return move(size, [&](std::size_t n) { return read_now(buffer, n); });
}

ssize_t Descriptor::write_some(const char* bytes, std::size_t size) {
  // A pipe takes a page at a time after each poll. That is two system calls a page:
  // for heavy output a description of its own, opened once, is cheaper.
  if (may_open_own_ && size >= kHeavy) open_own_description();
  const ssize_t n = move(size, [&](std::size_t m) { return write_now(bytes, m); });
  // Nothing written for something to write would be asked again and again.
  return n == 0 && size > 0 ? -1 : n;
}

bool Descriptor::write_at_once(const char* bytes, std::size_t size) {
  if (mode_ == Mode::polled) {
    pollfd p{fd_, POLLOUT, 0};
    if (poll(&p, 1, 0) != 1 || (p.revents & POLLOUT) == 0) return false;
    size = std::min<std::size_t>(size, PIPE_BUF);
  }
  return write_now(bytes, size) == static_cast<ssize_t>(size);
}

}  // namespace console::stream
