#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include "serving_thread.hpp"

// A window manager of the test's own that grants every change of a window's size or
// place only some time after it was asked for, as a busy desktop does (what the window
// asked for last may not be what it has yet), and no larger than the room it has for
// windows, as a desktop whose panels and title bars take part of the screen does. It
// maps windows at once, and puts no frames around them.
namespace window_test {

class TestWindowManager {
 public:
  struct Room {
    int width = 1 << 15;
    int height = 1 << 15;
  };
  TestWindowManager(const std::string& display, std::chrono::milliseconds delay, Room room);
  TestWindowManager(const TestWindowManager&) = delete;
  TestWindowManager& operator=(const TestWindowManager&) = delete;

 private:
  void serve(const std::atomic<bool>& stop, std::atomic<bool>& ready);

  std::string display_;
  std::chrono::milliseconds delay_;
  Room room_;
  ServingThread thread_;  // last: it serves what is above
};

}  // namespace window_test
