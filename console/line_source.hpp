#pragma once

#include <string>

namespace console {

// A piece of standard input, handed over when the reads have used up the last one.
struct Line {
  std::string bytes;
  // Input is over for good after these bytes (Ctrl+Z, end of file).
  bool ends_input = false;
};

// Where standard input comes from: the player's typing in the terminal, a line at a
// time, or a pipe. May throw SessionEnded (a break key, a hang-up).
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual Line read_line() = 0;
};

}  // namespace console
