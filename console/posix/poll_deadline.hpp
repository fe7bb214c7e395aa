#pragma once

#include <chrono>

namespace console::posix {

// What poll() is given to wait until `deadline`, in whole milliseconds rounded up so that
// a wait never ends before it: 0 once the deadline has come.
inline int poll_ms_until(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
          .count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace console::posix
