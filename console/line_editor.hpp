#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "line_source.hpp"

namespace console {

// What a key does to the line being typed. Back ends turn their keys into these; a
// key that means nothing to a line becomes none.
struct Edit {
  enum class Kind {
    character,  // `byte`, a Windows-1252 character, is typed
    erase,      // Backspace
    end_line,   // Enter
    end_input,  // Ctrl+Z: the line ends, and input with it
    break_off,  // Ctrl+C, Ctrl+Break: the program ends
  };
  Kind kind = Kind::character;
  unsigned char byte = 0;

  static constexpr Edit character(unsigned char b) { return {Kind::character, b}; }
  static constexpr Edit erase() { return {Kind::erase}; }
  static constexpr Edit end_line() { return {Kind::end_line}; }
  static constexpr Edit end_input() { return {Kind::end_input}; }
  static constexpr Edit break_off() { return {Kind::break_off}; }
  friend bool operator==(const Edit&, const Edit&) = default;
};

// Turns edits, one at a time, into a line for standard input, and says what each one
// echoes on the screen. It knows nothing of terminals or windows.
class LineEditor {
 public:
  // A line always keeps room for its line end, so Enter always delivers one.
  static constexpr std::size_t kMaxTyped = 511;

  enum class Outcome {
    editing,          // the line goes on
    line_ended,       // Enter: the line ends with "\n"
    input_ended,      // Ctrl+Z: the line has no line end, and input is over for good
    break_requested,  // Ctrl+C: the line is dropped and the program ends
  };

  struct Step {
    Outcome outcome = Outcome::editing;
    // What the edit writes to the screen: nothing, or one byte.
    std::string_view echo;
  };

  Step feed(Edit edit);

  // The line that the last ended Step delivered; the editor starts a new one.
  std::string take_line();
  // What `step` means to a read: the line to hand over once Enter or the end of input
  // has ended it, none while it is still being typed. A break ends the session
  // (SessionEnded).
  std::optional<Line> line_after(const Step& step);
  const std::string& typed() const { return line_; }

 private:
  std::string line_;
};

}  // namespace console
