#include "console/stream/stream_descriptor.hpp"

#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

namespace console::stream {

template <typename Transfer>
ssize_t Descriptor::move(short ready, Transfer transfer) {
  for (;;) {
    signals_.check();
    const ssize_t moved = transfer();
    if (moved >= 0) return moved;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    // Left non-blocking by whoever shares it. A signal interrupts the wait.
    pollfd p{fd_, ready, 0};
    poll(&p, 1, -1);
  }
}

ssize_t Descriptor::read_some(char* buffer, std::size_t size) {
  return move(POLLIN, [&] { return read(fd_, buffer, size); });
}

ssize_t Descriptor::write_some(const char* bytes, std::size_t size) {
  const ssize_t n = move(POLLOUT, [&] { return write(fd_, bytes, size); });
  // Nothing written for something to write would be asked again and again.
  return n == 0 && size > 0 ? -1 : n;
}

bool Descriptor::write_at_once(const char* bytes, std::size_t size) {
  // What polls writable takes a pipe's page at once.
  pollfd p{fd_, POLLOUT, 0};
  if (poll(&p, 1, 0) != 1 || (p.revents & POLLOUT) == 0) return false;
  const std::size_t n = std::min<std::size_t>(size, PIPE_BUF);
  return write(fd_, bytes, n) == static_cast<ssize_t>(size);
}

}  // namespace console::stream
