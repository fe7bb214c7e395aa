#include "line_editor.hpp"

#include <cassert>
#include <utility>

namespace console {

LineEditor::Step LineEditor::feed(unsigned char key) {
  Step step;
  switch (key) {
    case kBackspace:
      if (!line_.empty()) {
        line_.pop_back();
        step.echo = "\b";
      }
      break;
    case kEnter:
      line_ += '\n';
      step.echo = "\n";
      step.outcome = Outcome::line_ended;
      break;
    case kEndOfInput:
      step.outcome = Outcome::input_ended;
      break;
    case kBreak:
      line_.clear();
      step.outcome = Outcome::break_requested;
      break;
    default:
      // Tab, Escape and the other controls never reach a line; a full line ignores
      // further characters without echoing them.
      if (key >= 32 && line_.size() < kMaxTyped) {
        line_ += static_cast<char>(key);
        step.echo = std::string(1, static_cast<char>(key));
      }
      break;
  }
  assert(line_.size() <= kMaxTyped + 1);
  return step;
}

std::string LineEditor::take_line() { return std::exchange(line_, std::string()); }

}  // namespace console
