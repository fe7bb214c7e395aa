#include "stream_input.hpp"

#include <string>

namespace console::stream {

Line StreamInput::read_line() {
  output_.flush();
  const ssize_t n = in_.read_some(buffer_.get(), kSize);
  // A read error is the end of input as much as end of file is.
  if (n <= 0) return Line{{}, true};
  return Line{std::string(buffer_.get(), static_cast<std::size_t>(n)), false};
}

}  // namespace console::stream
