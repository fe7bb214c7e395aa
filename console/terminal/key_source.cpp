#include "key_source.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>

#include "reopened_terminal.hpp"

namespace console::terminal {
namespace {

using Clock = std::chrono::steady_clock;
using terminal_keys::Key;

// Read at a time at most; more waits in the terminal for the next read.
constexpr std::size_t kReadSize = 4096;

bool hung_up(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

}  // namespace

KeySource::KeySource(int in_fd, int read_fd, SignalHandlers& signals,
                     terminal_keys::Decoder decoder)
    : in_fd_(in_fd),
      own_fd_(read_fd >= 0 ? read_fd : reopened_terminal(in_fd, O_RDONLY | O_NONBLOCK)),
      opened_here_(read_fd < 0 && own_fd_ >= 0),
      signals_(signals),
      decoder_(std::move(decoder)) {}

KeySource::~KeySource() {
  if (opened_here_) ::close(own_fd_);
}

Event KeySource::next() {
  // What came before the handlers were in place is recorded by now.
  signals_.in_place();
  for (;;) {
    if (terminal_gone()) return Event{Event::Kind::hang_up};
    if (take_interrupt()) return Event{Event::Kind::interrupt};
    if (take_suspend()) return Event{Event::Kind::suspend};
    if (take_continued()) return Event{Event::Kind::continued};
    if (take_resize()) return Event{Event::Kind::resized};
    if (!pending_.empty()) {
      const Key key = pending_.front();
      pending_.pop_front();
      return Event{Event::Kind::key, key};
    }
    if (failed_) return Event{Event::Kind::input_failed};
    wait_for_input();
  }
}

void KeySource::drop_typed() {
  tcflush(in_fd_, TCIFLUSH);
  pending_.clear();
  decoder_.reset();
}

// Sleeps until the terminal has something to read, a signal has come, or a sequence
// under way has paused for too long; then reads what there is.
void KeySource::wait_for_input() {
  int timeout_ms = -1;
  if (decoder_.midway()) {
    const auto since =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_byte_);
    timeout_ms = std::max(0, terminal_keys::kSequencePauseMs - static_cast<int>(since.count()));
  }
  pollfd fds[2] = {{in_fd_, POLLIN, 0}, {signals_.wake_fd(), POLLIN, 0}};
  const int ready = poll(fds, 2, timeout_ms);
  if (ready < 0) {
    if (errno != EINTR && errno != EAGAIN) failed_ = true;
    return;
  }
  if (ready == 0) {
    decoded_.clear();
    decoder_.expire(decoded_);
    pending_.insert(pending_.end(), decoded_.begin(), decoded_.end());
    return;
  }
  if (fds[1].revents & POLLIN) signals_.drain_wake();
  if (fds[0].revents & POLLNVAL) {
    gone_ = true;
  } else if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    read_keys();
  }
}

// Reads what the terminal holds, never more: a read that finds nothing must not wait.
// On a description of our own, which never blocks, that is the read alone; on the
// shared one, which may, what there is to read is asked first.
void KeySource::read_keys() {
  std::size_t size = kReadSize;
  if (own_fd_ < 0) {
    int queued = 0;
    if (ioctl(in_fd_, FIONREAD, &queued) != 0) queued = 1;
    if (queued <= 0) {
      // Readable, and nothing to read: the end of the terminal.
      gone_ = true;
      return;
    }
    size = std::min<std::size_t>(queued, size);
  }
  std::array<unsigned char, kReadSize> bytes;
  const ssize_t n = ::read(own_fd_ >= 0 ? own_fd_ : in_fd_, bytes.data(), size);
  if (n == 0) {
    gone_ = true;
    return;
  }
  if (n < 0) {
    // EAGAIN: what poll() saw has been read by another.
    if (errno == EINTR || errno == EAGAIN) return;
    // EIO from a terminal that is still there: the process is in the background and may
    // not read it (SIGTTIN ignored), which goes on for as long as it stays there.
    if (hung_up(in_fd_)) {
      gone_ = true;
    } else {
      failed_ = true;
    }
    return;
  }
  decoded_.clear();
  for (ssize_t i = 0; i < n; ++i) decoder_.feed(bytes[i], decoded_);
  if (decoder_.midway()) last_byte_ = Clock::now();
  pending_.insert(pending_.end(), decoded_.begin(), decoded_.end());
}

}  // namespace console::terminal
