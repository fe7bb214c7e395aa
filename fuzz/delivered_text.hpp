#pragma once

// Standard input as the reads must find it, worked out for every read from the whole
// text delivered so far rather than a line at a time as the reader takes it. The
// integer read is the C library's strtol on that text, brought into the 16-bit range.
//
// It also holds the reader to asking for lines only as it needs them: a read that
// gives an answer before the text holds what decides it asked for too little, and a
// read that ends before the last line delivered begins asked for too much.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "check.hpp"
#include "console/line_source.hpp"

namespace fuzz {

class DeliveredText {
 public:
  // A line typed holds no control character, so no NUL: strtol stops at the end of
  // the text, where c_str() ends it.
  void add(const console::Line& line) {
    last_line_ = text_.size();
    text_ += line.bytes;
    ended_ = line.ends_input;
  }

  bool ended() const { return ended_; }

  // The next character, or -1 at the end of input.
  int read_char() {
    if (taken_ == text_.size()) return used_up(-1);
    seen(taken_);
    return static_cast<unsigned char>(text_[taken_++]);
  }

  // 1 with `target` set, 0 (no number; the rest of its line goes, line end included)
  // or -1 (end of input before a digit), `target` then untouched.
  int read_int(std::int16_t& target) {
    const std::size_t from = text_.find_first_not_of(" \t\n\v\f\r", taken_);
    if (from == std::string::npos) return used_up(-1);
    const char* start = text_.c_str() + from;
    char* end = nullptr;
    const long value = std::strtol(start, &end, 10);
    if (end != start) {
      taken_ = static_cast<std::size_t>(end - text_.c_str());
      // Only what follows the last digit tells that the number is over.
      if (taken_ == text_.size()) {
        used_up(0);
      } else {
        seen(taken_);
      }
      target = static_cast<std::int16_t>(std::clamp(value, -32768L, 32767L));
      return 1;
    }
    // A sign with nothing after it, or a character that no number begins with.
    const std::size_t stray = from + (text_[from] == '+' || text_[from] == '-' ? 1 : 0);
    if (stray == text_.size()) return used_up(-1);
    const std::size_t line_end = text_.find('\n', stray);
    if (line_end == std::string::npos) return used_up(0);
    seen(line_end);
    taken_ = line_end + 1;
    return 0;
  }

 private:
  // The read took everything: only the end of input can have told it there is no more.
  int used_up(int result) {
    FUZZ_REQUIRE(ended_);
    taken_ = text_.size();
    return result;
  }

  // The read looked no further than the character at `i`: it needed no line after the
  // one that holds it.
  void seen(std::size_t i) const { FUZZ_REQUIRE(last_line_ <= i); }

  std::string text_;
  std::size_t taken_ = 0;      // by the reads so far
  std::size_t last_line_ = 0;  // where the last line delivered begins
  bool ended_ = false;
};

}  // namespace fuzz
