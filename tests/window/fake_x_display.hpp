#pragma once

#include <string>

// A display number of the test's own that no X server serves, for DISPLAY: either
// nothing listens there (connections are refused), or a socket accepts connections and
// never says a word, as a hung server or a hostile program does. The number is taken
// from the top of the range, with the lock file an X server would leave, so that no
// X server of another test starts on it meanwhile.
namespace window_test {

class FakeXDisplay {
 public:
  enum class Kind { refuses, says_nothing };
  explicit FakeXDisplay(Kind kind);
  ~FakeXDisplay();
  FakeXDisplay(const FakeXDisplay&) = delete;
  FakeXDisplay& operator=(const FakeXDisplay&) = delete;

  // ":N"
  const std::string& display() const { return display_; }

 private:
  int socket_ = -1;
  std::string lock_;
  std::string display_;
};

}  // namespace window_test
