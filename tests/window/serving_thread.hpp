#pragma once

#include <atomic>
#include <functional>
#include <thread>

// A thread of the test's that serves the display as another program would (a clipboard
// owner, a window manager): started at once, and ready (or the test fails with what it
// could not do) before the constructor returns; stopped and joined when this goes.
namespace window_test {

class ServingThread {
 public:
  // `serve` runs until `stop` is set, and sets `ready` once it serves.
  using Serve = std::function<void(const std::atomic<bool>& stop, std::atomic<bool>& ready)>;
  ServingThread(Serve serve, const char* what_it_could_not_do);
  ~ServingThread();
  ServingThread(const ServingThread&) = delete;
  ServingThread& operator=(const ServingThread&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> ready_{false};
  std::thread thread_;
};

}  // namespace window_test
