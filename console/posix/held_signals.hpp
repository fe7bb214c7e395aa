#pragma once

#include <signal.h>

namespace console::posix {

// Every signal held back for as long as this lives: what it guards runs to its end
// first, however a signal would have ended the process.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_;
};

}  // namespace console::posix
