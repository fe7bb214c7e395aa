#include "stream_input.hpp"

#include <cstring>
#include <string>

namespace console::stream {

Line StreamInput::read_line() {
  if (begin_ == end_ && !fill()) return Line{{}, true};
  const char* start = buffer_.get() + begin_;
  const void* nl = std::memchr(start, '\n', end_ - begin_);
  std::size_t len = nl ? static_cast<const char*>(nl) - start + 1 : end_ - begin_;
  begin_ += len;
  return Line{std::string(start, len), false};
}

bool StreamInput::fill() {
  output_.flush();
  begin_ = end_ = 0;
  const ssize_t n = in_.read_some(buffer_.get(), kSize);
  // A read error is the end of input as much as end of file is.
  if (n <= 0) return false;
  end_ = static_cast<std::size_t>(n);
  return true;
}

}  // namespace console::stream
