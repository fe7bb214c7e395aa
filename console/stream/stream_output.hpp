#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "console/output.hpp"
#include "stream_descriptor.hpp"
#include "stream_signals.hpp"

namespace console::stream {

// The game's texts out as UTF-8, each clear as one form feed. Output is gathered and
// written out before every read of input, at the end, and whenever 64 KiB have been
// gathered, so whoever reads the pipe has every text the game printed before it
// waits, without a system call for each text.
//
// The transcript reads well as a log and on a terminal that is shown it: a clear that
// comes while the current line holds text starts a new line first, and the output
// ends with a line end.
class StreamOutput final : public Output {
 public:
  StreamOutput(int fd, const StreamSignals& signals) : out_(fd, signals) {}

  void write(std::string_view bytes) override;
  void clear() override;
  // Writes out what has been gathered. A closed pipe or a full disk ends the game.
  void flush();
  // The end of the game: a line end if the last line has none, and everything out.
  void end();
  // The end of a game cut short by a signal, or whose output went away: what was
  // written gets its line end if that can go at once; nothing else is written.
  void end_at_once();

 private:
  static constexpr std::size_t kSize = 65536;

  // Whether the line that the next byte goes on already holds something.
  bool line_open() const;
  void put(char c);

  Descriptor out_;
  // Apart from the back end: an allocation this large would be a mapping of its own.
  std::unique_ptr<char[]> pending_{new char[kSize]};
  std::size_t used_ = 0;
  char last_written_ = '\n';  // nothing written: as at the start of a line
};

}  // namespace console::stream
