#pragma once

#include <cstdint>
#include <string>

#include "line_source.hpp"

namespace console {

enum class ReadResult { stored = 1, no_number = 0, end_of_input = -1 };

// Standard input as the reads see it: the rest of the last line delivered, taken from
// the front, and the state of end of input. Asks its source for a new line only when
// a read needs a character and none is left.
class Reader {
 public:
  explicit Reader(LineSource& source) : source_(source) {}

  // A decimal integer: white space skipped, one sign, digits. Numbers outside the
  // 16-bit range saturate to the nearer bound, all their digits consumed.
  // When no number begins, nothing is stored and the rest of the line is dropped, its
  // line end included, so that a stray character cannot answer every later question.
  ReadResult read_int(std::int16_t& target);
  // The next character, 0..255, or -1 at end of input.
  int read_char();

 private:
  int peek();
  void drop_rest_of_line();

  LineSource& source_;
  std::string pending_;
  std::size_t next_ = 0;
  bool ended_ = false;
};

}  // namespace console
