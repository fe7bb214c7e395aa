#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>

// A program that holds the clipboard with a text, as an editor the player copied from
// does, and hands it to whoever asks until it goes: at once, or in pieces as owners
// hand large texts over, or not at all, as a hung program; on either window system.
namespace window_test {

class ClipboardOwner {
 public:
  // Between two pieces, as from a program that makes a large text as it goes.
  static constexpr std::chrono::milliseconds kPieceGap{40};

  struct Serving {
    bool answers = true;
    // Pieces of this many bytes, kPieceGap apart, for a text longer than one; 0: all at
    // once.
    std::size_t increments_of = 0;
    // After this many pieces no more come, as from an owner that hangs on the way; 0:
    // all of them come.
    int pieces_before_it_hangs = 0;
  };

  virtual ~ClipboardOwner() = default;
  // How many times the text was handed over, to its end.
  int served() const { return served_; }
  // How many requests for it came.
  int asked() const { return asked_; }
  // Whether it still holds the clipboard: no one has taken it over.
  bool owns() const { return owning_ && !taken_; }

 protected:
  // Kept by the owner's own thread.
  std::atomic<bool> owning_{false};
  std::atomic<bool> taken_{false};
  std::atomic<int> served_{0};
  std::atomic<int> asked_{0};
};

}  // namespace window_test
