#pragma once

#include <atomic>
#include <string>
#include <thread>

// A display number of the test's own that no X server serves, for DISPLAY: nothing
// listens there (connections are refused); or a socket accepts connections and never
// says a word, as a hung server or a hostile program does; or it begins its answer and
// stops halfway; or it answers the first connection whole (a refusal) and none after,
// as a server that hangs between two clients. The number is taken from the top of the
// range, with the lock file an X server would leave, so that no X server of another
// test starts on it meanwhile.
namespace window_test {

class FakeXDisplay {
 public:
  enum class Kind { refuses, says_nothing, stops_halfway, answers_once };
  explicit FakeXDisplay(Kind kind);
  ~FakeXDisplay();
  FakeXDisplay(const FakeXDisplay&) = delete;
  FakeXDisplay& operator=(const FakeXDisplay&) = delete;

  // ":N"
  const std::string& display() const { return display_; }

 private:
  void answer(Kind kind);

  int socket_ = -1;
  std::string lock_;
  std::string display_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace window_test
