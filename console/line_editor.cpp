#include "line_editor.hpp"

#include <array>
#include <cassert>
#include <utility>

#include "session_ended.hpp"

namespace console {
namespace {

// Every byte as a string of its own, for echoes that outlive the edit.
constexpr auto kBytes = [] {
  std::array<char, 256> bytes{};
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
  return bytes;
}();

std::string_view byte(unsigned char b) { return {&kBytes[b], 1}; }

}  // namespace

LineEditor::Step LineEditor::feed(Edit edit) {
  Step step;
  switch (edit.kind) {
    case Edit::Kind::erase:
      // The screen's backspace blanks the cell left of the cursor and stops at
      // column 1, which is what erasing a character looks like.
      if (!line_.empty()) {
        line_.pop_back();
        step.echo = byte('\b');
      }
      break;
    case Edit::Kind::end_line:
      line_ += '\n';
      step.echo = byte('\n');
      step.outcome = Outcome::line_ended;
      break;
    case Edit::Kind::end_input:
      step.outcome = Outcome::input_ended;
      break;
    case Edit::Kind::break_off:
      line_.clear();
      step.outcome = Outcome::break_requested;
      break;
    case Edit::Kind::character:
      // Tab, Escape and the other controls never reach a line; a full line ignores
      // further characters without echoing them.
      if (edit.byte >= 32 && line_.size() < kMaxTyped) {
        line_ += static_cast<char>(edit.byte);
        step.echo = byte(edit.byte);
      }
      break;
  }
  assert(line_.size() <= kMaxTyped + 1);
  return step;
}

std::string LineEditor::take_line() { return std::exchange(line_, std::string()); }

std::optional<Line> LineEditor::line_after(const Step& step) {
  switch (step.outcome) {
    case Outcome::editing:
      return std::nullopt;
    case Outcome::line_ended:
      return Line{take_line(), false};
    case Outcome::input_ended:
      return Line{take_line(), true};
    case Outcome::break_requested:
      throw SessionEnded(Ending::break_key);
  }
  return std::nullopt;
}

}  // namespace console
