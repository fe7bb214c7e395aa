#pragma once

#include <algorithm>
#include <chrono>

namespace console::window {

// The cursor blinks, each half as long as a console's, and shows at once wherever it
// has just gone.
class CursorBlink {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kHalf{530};

  bool lit() const { return lit_; }
  void light() {
    lit_ = true;
    next_ = Clock::now() + kHalf;
  }
  void flip() {
    lit_ = !lit_;
    next_ = Clock::now() + kHalf;
  }
  // How long a wait may last before the next flip.
  int ms_to_flip() const {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next_ - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
  }

 private:
  bool lit_ = true;
  Clock::time_point next_ = Clock::now();
};

}  // namespace console::window
