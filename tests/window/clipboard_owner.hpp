#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "serving_thread.hpp"

namespace window_test {

// Holds the CLIPBOARD selection with a text, as an editor the player copied from does,
// and hands it to whoever asks (as UTF8_STRING or STRING) until it goes: at once, or in
// increments (INCR) as owners hand large texts over, or not at all, as a hung program.
class ClipboardOwner {
 public:
  struct Serving {
    bool answers = true;
    // Pieces of this many bytes, for a text longer than one; 0: all at once.
    std::size_t increments_of = 0;
    // After this many pieces no more come, as from an owner that hangs on the way; 0:
    // all of them come.
    int pieces_before_it_hangs = 0;
  };
  ClipboardOwner(const std::string& display, std::string text, Serving serving);
  ClipboardOwner(const std::string& display, std::string text)
      : ClipboardOwner(display, std::move(text), Serving{}) {}
  ClipboardOwner(const ClipboardOwner&) = delete;
  ClipboardOwner& operator=(const ClipboardOwner&) = delete;

  // How many times the text was handed over, to its end.
  int served() const { return served_; }
  // How many requests for it came.
  int asked() const { return asked_; }
  // Whether it still holds the selection: no one has taken it over.
  bool owns() const { return owning_ && !taken_; }

 private:
  void serve(const std::atomic<bool>& stop, std::atomic<bool>& ready);

  std::string display_;
  std::string text_;
  Serving serving_;
  std::atomic<bool> owning_{false};
  std::atomic<bool> taken_{false};
  std::atomic<int> served_{0};
  std::atomic<int> asked_{0};
  ServingThread thread_;  // last: it serves what is above
};

}  // namespace window_test
