#pragma once

// A console made in the test: input from a list of lines, output into a transcript
// (a clear is a form feed) and into a screen model, so a test can look at either.

#include <deque>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/screen.hpp"

namespace testing_console {

class ScriptedInput : public console::LineSource {
 public:
  explicit ScriptedInput(std::vector<std::string> lines) : lines_(lines.begin(), lines.end()) {}

  // Each line is handed over as it stands; when they run out, input ends.
  console::Line read_line() override {
    ++requests_;
    if (lines_.empty()) return {{}, true};
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return {std::move(line), false};
  }

  int requests() const { return requests_; }

 private:
  std::deque<std::string> lines_;
  int requests_ = 0;
};

class RecordingOutput : public console::Output {
 public:
  void write(std::string_view bytes) override {
    transcript += bytes;
    screen.write(bytes);
  }
  void clear() override {
    transcript += '\f';
    screen.clear();
  }

  std::string transcript;
  console::Screen screen;
};

// Everything since the last clear.
inline std::string since_last_clear(const std::string& transcript) {
  auto ff = transcript.rfind('\f');
  return ff == std::string::npos ? transcript : transcript.substr(ff + 1);
}

}  // namespace testing_console
