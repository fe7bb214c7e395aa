#pragma once

#include <array>
#include <cstddef>

#include "console/line_source.hpp"
#include "stream_descriptor.hpp"
#include "stream_output.hpp"
#include "stream_signals.hpp"

namespace console::stream {

// Standard input taken as it comes, in pieces that end at a line end or at the size of
// a read, so a line of any length costs no more memory than one piece. Whatever the
// game printed is written out before every wait for input.
class StreamInput final : public LineSource {
 public:
  StreamInput(int fd, const StreamSignals& signals, StreamOutput& output)
      : in_(fd, Descriptor::Direction::in, signals), output_(output) {}

  Line read_line() override;

 private:
  bool fill();

  Descriptor in_;
  StreamOutput& output_;
  std::array<char, 4096> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace console::stream
