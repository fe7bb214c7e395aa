#include "stream_input.hpp"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace console::stream {

Line StreamInput::read_line() {
  if (begin_ == end_ && !fill()) return Line{{}, true};
  const char* start = buffer_.data() + begin_;
  const void* nl = std::memchr(start, '\n', end_ - begin_);
  std::size_t len = nl ? static_cast<const char*>(nl) - start + 1 : end_ - begin_;
  begin_ += len;
  return Line{std::string(start, len), false};
}

bool StreamInput::fill() {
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

}  // namespace console::stream
