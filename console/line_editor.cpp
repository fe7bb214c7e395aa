#include "line_editor.hpp"

#include <array>
#include <cassert>
#include <utility>

namespace console {
namespace {

// Every byte as a string of its own, for echoes that outlive the key.
constexpr auto kBytes = [] {
  std::array<char, 256> bytes{};
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
  return bytes;
}();

std::string_view byte(unsigned char b) { return {&kBytes[b], 1}; }

}  // namespace

LineEditor::Step LineEditor::feed(unsigned char key) {
  Step step;
  switch (key) {
    case kBackspace:
      if (!line_.empty()) {
        line_.pop_back();
        step.echo = byte(kBackspace);
      }
      break;
    case kEnter:
      line_ += '\n';
      step.echo = byte('\n');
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
        step.echo = byte(key);
      }
      break;
  }
  assert(line_.size() <= kMaxTyped + 1);
  return step;
}

std::string LineEditor::take_line() { return std::exchange(line_, std::string()); }

}  // namespace console
