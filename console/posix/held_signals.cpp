/*
 * Blocks every signal that can be blocked, then restores the mask it found.
 */
#include "held_signals.hpp"

namespace console::posix {

HeldSignals::HeldSignals() {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before_);
}

HeldSignals::~HeldSignals() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace console::posix
