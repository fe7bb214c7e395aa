#pragma once

#include <cstddef>
#include <memory>

#include "console/line_source.hpp"
#include "stream_descriptor.hpp"
#include "stream_output.hpp"
#include "stream_signals.hpp"

namespace console::stream {

// Standard input read 64 KiB at a time and handed over as it was read, line ends and
// all: the reads find the lines in it. A line of any length costs no more memory than
// one piece. Whatever the game printed is written out before every read: a read may
// wait, and the output may have gone while the input never ends.
class StreamInput final : public LineSource {
 public:
  StreamInput(int fd, const StreamSignals& signals, StreamOutput& output)
      : in_(fd, signals), output_(output) {}

  Line read_line() override;

 private:
  static constexpr std::size_t kSize = 65536;

  Descriptor in_;
  StreamOutput& output_;
  // Apart from the back end: an allocation this large would be a mapping of its own.
  std::unique_ptr<char[]> buffer_{new char[kSize]};
};

}  // namespace console::stream
