// Plain streams: the mode for pipes, files and scripted play. The game's texts go out
// as UTF-8 with each clear as one form feed; standard input is taken as it comes, in
// pieces that end at a line end or at the size of a read, so a line of any length
// costs no more memory than one piece.

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "backend.hpp"
#include "cp1252.hpp"

namespace console {
namespace {

constexpr char kFormFeed = '\f';

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A closed pipe or a full disk: nobody can see the game any more.
    if (n <= 0) throw SessionEnded(Ending::hung_up);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

class StreamOutput : public Output {
 public:
  explicit StreamOutput(int fd) : fd_(fd) {}

  void write(std::string_view bytes) override {
    std::string utf8;
    utf8.reserve(bytes.size() + 8);
    for (char c : bytes) {
      auto u = cp1252::to_unicode(static_cast<unsigned char>(c));
      cp1252::append_utf8(utf8, u.value_or(U'\uFFFD'));
    }
    write_all(fd_, utf8);
  }

  void clear() override { write_all(fd_, std::string_view(&kFormFeed, 1)); }

 private:
  int fd_;
};

class StreamInput : public LineSource {
 public:
  explicit StreamInput(int fd) : fd_(fd) {}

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
    begin_ = end_ = 0;
    for (;;) {
      ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
      if (n < 0 && errno == EINTR) continue;
      // A read error is the end of input as much as end of file is.
      if (n <= 0) return false;
      end_ = static_cast<std::size_t>(n);
      return true;
    }
  }

  int fd_;
  std::array<char, 4096> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

void end_on_interrupt(int) { _exit(exit_status(Ending::break_key)); }

class StreamBackend : public Backend {
 public:
  StreamBackend(int in_fd, int out_fd) : output_(out_fd), input_(in_fd) {
    // Every text is written through before its call returns, so there is nothing left
    // to flush when an interrupt ends the program.
    struct sigaction sa {};
    sa.sa_handler = end_on_interrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // A closed pipe shows up as a failed write, which ends the game quietly.
    signal(SIGPIPE, SIG_IGN);
  }

  Output& output() override { return output_; }
  LineSource& input() override { return input_; }
  int finish(Ending how) override { return exit_status(how); }

 private:
  StreamOutput output_;
  StreamInput input_;
};

}  // namespace

std::unique_ptr<Backend> open_stream_backend(int in_fd, int out_fd) {
  return std::make_unique<StreamBackend>(in_fd, out_fd);
}

}  // namespace console
