#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

// Turns keys, one at a time, into a line for standard input, and says what each key
// echoes. It knows nothing of terminals: a back end maps the terminal's keys onto
// these codes (a Windows-1252 byte for a character, the control codes below for the
// editing keys).
class LineEditor {
 public:
  static constexpr unsigned char kBackspace = 8;
  static constexpr unsigned char kEnter = 13;
  static constexpr unsigned char kEndOfInput = 26;  // Ctrl+Z
  static constexpr unsigned char kBreak = 3;        // Ctrl+C
  // A line always keeps room for its line end, so Enter always delivers one.
  static constexpr std::size_t kMaxTyped = 511;

  enum class Outcome {
    editing,          // the line goes on
    line_ended,       // Enter: line() ends with "\n"
    input_ended,      // Ctrl+Z: line() has no line end, and input is over for good
    break_requested,  // Ctrl+C: the line is dropped and the program ends
  };

  struct Step {
    Outcome outcome = Outcome::editing;
    // What the key writes to the screen: nothing, or one byte.
    std::string_view echo;
  };

  Step feed(unsigned char key);

  // The line that the last ended Step delivered; the editor starts a new one.
  std::string take_line();
  const std::string& typed() const { return line_; }

 private:
  std::string line_;
};

}  // namespace console
