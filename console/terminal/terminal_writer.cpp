#include "terminal_writer.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "reopened_terminal.hpp"

namespace console::terminal {
namespace {

// What one write() is given; after SIGHUP or SIGTERM, on a description that blocks, the
// smaller piece that a terminal has room for once POLLOUT says it has any.
constexpr std::size_t kPiece = 4096;
constexpr std::size_t kSmallPiece = 256;

}  // namespace

TerminalWriter::TerminalWriter(int out_fd, SignalHandlers& signals, bool also_reads)
    : reads_(also_reads), signals_(signals) {
  fd_ = reopened_terminal(out_fd, (also_reads ? O_RDWR : O_WRONLY) | O_NONBLOCK);
  own_ = fd_ >= 0;
  if (!own_) fd_ = fcntl(out_fd, F_DUPFD_CLOEXEC, 0);
  // Room for a whole screen drawn anew, as the first update is, in one allocation.
  queue_.reserve(kPiece);
}

TerminalWriter::~TerminalWriter() {
  if (fd_ >= 0) ::close(fd_);
}

void TerminalWriter::drop() {
  queue_.clear();
  sent_ = 0;
}

TerminalWriter::Outcome TerminalWriter::flush(Wait how) {
  using Clock = std::chrono::steady_clock;
  const auto patience = std::chrono::milliseconds(kGiveUpMs);
  // Time counts only when the game is ending.
  auto give_up = how.ending ? Clock::now() + patience : Clock::time_point();
  while (sent_ < queue_.size()) {
    std::size_t piece = kPiece;
    if (how.ending) {
      // Only what poll() says there is room for, within kGiveUpMs of the last progress.
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now());
      const Room room =
          left.count() > 0 ? wait_for_room(static_cast<int>(left.count())) : Room::none;
      if (room == Room::woken) continue;
      if (room != Room::ready) {
        drop();
        return room == Room::gone ? Outcome::gone : Outcome::ended;
      }
      // A description that blocks may have room for less than a piece.
      if (!own_) piece = kSmallPiece;
    }
    const ssize_t n = write_piece(std::min(queue_.size() - sent_, piece));
    if (n > 0) {
      sent_ += static_cast<std::size_t>(n);
      if (how.ending) give_up = Clock::now() + patience;
      continue;
    }
    if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      drop();
      return Outcome::gone;
    }
    if (how.ending) continue;
    // The terminal takes nothing for now, or a signal has come.
    if (hang_up_came()) {
      drop();
      return Outcome::ended;
    }
    if (how.interrupt_ends && interrupt_came()) return Outcome::interrupted;
    if (n < 0 && errno == EINTR) continue;
    if (wait_for_room(-1) == Room::gone) {
      drop();
      return Outcome::gone;
    }
  }
  drop();
  return Outcome::written;
}

// A write() of the queue's next `size` bytes. The first that reaches the terminal tells
// the signal handlers so, at once: on a description of our own, which never blocks,
// with every signal held back meanwhile, so that no handler can find the bytes written
// and not yet known to be.
ssize_t TerminalWriter::write_piece(std::size_t size) {
  if (SignalHandlers::bytes_known_to_have_reached())
    return ::write(fd_, queue_.data() + sent_, size);
  std::optional<HeldSignals> held;
  if (own_) {
    held.emplace();
  } else {
    // A write that blocks ends only at a signal's handler.
    signals_.in_place();
  }
  const ssize_t n = ::write(fd_, queue_.data() + sent_, size);
  if (n > 0 || !own_) SignalHandlers::bytes_reached_terminal(true);
  return n;
}

// Sleeps until the terminal has room, a signal has come, or `timeout_ms` has passed
// (-1: no time limit).
TerminalWriter::Room TerminalWriter::wait_for_room(int timeout_ms) {
  pollfd fds[2] = {{fd_, POLLOUT, 0}, {signals_.wake_fd(), POLLIN, 0}};
  const int ready = poll(fds, 2, timeout_ms);
  if (ready < 0) return errno == EINTR || errno == EAGAIN ? Room::woken : Room::gone;
  if (ready == 0) return Room::none;
  if (fds[1].revents & POLLIN) signals_.drain_wake();
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return Room::gone;
  return fds[0].revents & POLLOUT ? Room::ready : Room::woken;
}

}  // namespace console::terminal
