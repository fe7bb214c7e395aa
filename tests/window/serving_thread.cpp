/*
 * Starts the serving function on its thread and looks every 5 ms whether it is ready, for about 10
 * seconds.
 */
#include "serving_thread.hpp"

#include <chrono>
#include <stdexcept>
#include <string>

namespace window_test {

ServingThread::ServingThread(Serve serve, const char* what_it_could_not_do)
    : thread_([this, serve = std::move(serve)] { serve(stop_, ready_); }) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ready_) {
    if (std::chrono::steady_clock::now() > deadline) {
      stop_ = true;
      // The destructor does not run after a throwing constructor, and destroying a joinable
      // std::thread would end the process.
      thread_.join();
      throw std::runtime_error(what_it_could_not_do);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

ServingThread::~ServingThread() {
  stop_ = true;
  thread_.join();
}

}  // namespace window_test
