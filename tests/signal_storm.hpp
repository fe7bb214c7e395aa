#pragma once

// A signal that keeps coming, as a supervisor that repeats SIGTERM sends it: again and
// again, as fast as the test can, until the program has ended.

#include <signal.h>
#include <sys/types.h>

namespace signal_storm {

// How many of the signal one burst sends. A runner sends burst after burst without
// sleeping, so that a program that put back the signal's default action for the few
// microseconds before it exits meets one of them there.
constexpr int kBurst = 200;

inline void burst(pid_t pid, int sig) {
  for (int i = 0; i < kBurst; ++i) kill(pid, sig);
}

}  // namespace signal_storm
