#pragma once

#include <string>
#include <string_view>

#include "console/output.hpp"
#include "stream_descriptor.hpp"
#include "stream_signals.hpp"

namespace console::stream {

// The game's texts out as UTF-8, each clear as one form feed. Output is gathered and
// written out before every wait for input and at the end, so whoever reads the pipe
// has every text the game printed before it waits, without a system call for each
// text.
class StreamOutput final : public Output {
 public:
  StreamOutput(int fd, const StreamSignals& signals)
      : out_(fd, Descriptor::Direction::out, signals) {}

  void write(std::string_view bytes) override;
  void clear() override;
  // Writes out what has been gathered. A closed pipe or a full disk ends the game.
  void flush();

 private:
  static constexpr std::size_t kFlushAt = 16384;

  Descriptor out_;
  std::string pending_;
};

}  // namespace console::stream
