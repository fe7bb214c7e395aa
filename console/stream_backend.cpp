// Plain streams: the mode for pipes, files and scripted play. The game's texts go out
// as UTF-8 with each clear as one form feed; standard input is taken as it comes, in
// pieces that end at a line end or at the size of a read, so a line of any length
// costs no more memory than one piece.
//
// Output is gathered and written out before every wait for input and at the end, so
// whoever reads the pipe has every text the game printed before it waits, without a
// system call for each text.
//
// SIGINT, SIGTERM and SIGHUP are blocked except while the program waits on a
// descriptor, so a signal always interrupts a wait and is never lost between a check
// and a blocking call; the wait then ends the game.

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "backend.hpp"
#include "cp1252.hpp"

namespace console {
namespace {

volatile sig_atomic_t g_signal = 0;

void record_signal(int sig) { g_signal = sig; }

class Signals {
 public:
  Signals() {
    struct sigaction sa {};
    sa.sa_handler = record_signal;
    sigemptyset(&sa.sa_mask);
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
      sigaction(sig, &sa, nullptr);
      sigaddset(&ending, sig);
    }
    sigprocmask(SIG_BLOCK, &ending, &waiting_mask_);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigdelset(&waiting_mask_, sig);
    // A closed pipe shows up as a failed write, which ends the game quietly.
    signal(SIGPIPE, SIG_IGN);
  }

  // Waits until the descriptor is ready; a signal, before or meanwhile, ends the game.
  void wait(int fd, short events) const {
    pollfd p{fd, events, 0};
    for (;;) {
      if (g_signal == SIGINT) throw SessionEnded(Ending::break_key);
      if (g_signal != 0) throw SessionEnded(Ending::hung_up);
      if (ppoll(&p, 1, nullptr, &waiting_mask_) >= 0 || errno != EINTR) return;
    }
  }

 private:
  sigset_t waiting_mask_;
};

class StreamOutput : public Output {
 public:
  StreamOutput(int fd, const Signals& signals) : fd_(fd), signals_(signals) {}

  void write(std::string_view bytes) override {
    for (char c : bytes) {
      auto u = cp1252::to_unicode(static_cast<unsigned char>(c));
      cp1252::append_utf8(pending_, u.value_or(U'\uFFFD'));
    }
    if (pending_.size() >= kFlushAt) flush();
  }

  void clear() override { pending_ += '\f'; }

  void flush() {
    std::string_view rest = pending_;
    while (!rest.empty()) {
      signals_.wait(fd_, POLLOUT);
      // A writable pipe takes a page without blocking.
      ssize_t n = ::write(fd_, rest.data(), std::min<std::size_t>(rest.size(), kChunk));
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        // A closed pipe or a full disk: nobody can see the game any more.
        pending_.clear();
        throw SessionEnded(Ending::hung_up);
      }
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    pending_.clear();
  }

 private:
  static constexpr std::size_t kFlushAt = 16384;
  static constexpr std::size_t kChunk = 4096;

  int fd_;
  const Signals& signals_;
  std::string pending_;
};

class StreamInput : public LineSource {
 public:
  StreamInput(int fd, const Signals& signals, StreamOutput& output)
      : fd_(fd), signals_(signals), output_(output) {}

  Line read_line() override {
    if (begin_ == end_ && !fill()) return Line{{}, true};
    const char* start = buffer_.data() + begin_;
    const void* nl = std::memchr(start, '\n', end_ - begin_);
    std::size_t len = nl ? static_cast<const char*>(nl) - start + 1 : end_ - begin_;
    begin_ += len;
    return Line{std::string(start, len), false};
  }

 private:
  bool fill() {
    output_.flush();
    begin_ = end_ = 0;
    for (;;) {
      signals_.wait(fd_, POLLIN);
      ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      // A read error is the end of input as much as end of file is.
      if (n <= 0) return false;
      end_ = static_cast<std::size_t>(n);
      return true;
    }
  }

  int fd_;
  const Signals& signals_;
  StreamOutput& output_;
  std::array<char, 4096> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

class StreamBackend : public Backend {
 public:
  StreamBackend(int in_fd, int out_fd)
      : output_(out_fd, signals_), input_(in_fd, signals_, output_) {}

  Output& output() override { return output_; }
  LineSource& input() override { return input_; }

  int finish(Ending how) override {
    try {
      output_.flush();
    } catch (const SessionEnded& ended) {
      // The output went away, or a signal came, while the last texts were written.
      if (how == Ending::finished) how = ended.how();
    }
    return exit_status(how);
  }

 private:
  Signals signals_;
  StreamOutput output_;
  StreamInput input_;
};

}  // namespace

std::unique_ptr<Backend> open_stream_backend(int in_fd, int out_fd) {
  return std::make_unique<StreamBackend>(in_fd, out_fd);
}

}  // namespace console
