#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace window_test {

// Holds the CLIPBOARD selection with a text, as an editor the player copied from does,
// and hands it to whoever asks (as UTF8_STRING or STRING) until it goes.
class ClipboardOwner {
 public:
  ClipboardOwner(const std::string& display, std::string text);
  ~ClipboardOwner();
  ClipboardOwner(const ClipboardOwner&) = delete;
  ClipboardOwner& operator=(const ClipboardOwner&) = delete;

  // How many times the text was handed over.
  int served() const { return served_; }

 private:
  void serve();

  std::string display_;
  std::string text_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> owning_{false};
  std::atomic<int> served_{0};
  std::thread thread_;
};

}  // namespace window_test
