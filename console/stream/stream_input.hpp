#pragma once

#include <cstddef>
#include <memory>

#include "console/line_source.hpp"
#include "stream_descriptor.hpp"
#include "stream_output.hpp"
#include "stream_signals.hpp"

namespace console::stream {

// Standard input read 64 KiB at a time and handed over in pieces that end at a line
// end or at the end of what was read, so a line of any length costs no more memory
// than one piece. Whatever the game printed is written out before every read: a read may
// wait, and the output may have gone while the input never ends.
class StreamInput final : public LineSource {
 public:
  StreamInput(int fd, const StreamSignals& signals, StreamOutput& output)
      : in_(fd, Descriptor::Direction::in, signals), output_(output) {}

  Line read_line() override;

 private:
  bool fill();

  Descriptor in_;
  StreamOutput& output_;
  static constexpr std::size_t kSize = 65536;

  // Apart from the back end: an allocation this large would be a mapping of its own.
  std::unique_ptr<char[]> buffer_{new char[kSize]};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace console::stream
