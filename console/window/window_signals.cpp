#include "window_signals.hpp"

#include <signal.h>

namespace console::window {
namespace {

using posix::CaughtSignals;

constexpr posix::CaughtSignal kCaught[] = {{SIGHUP}, {SIGTERM}, {SIGINT}};
// The toolkit's own calls go on after a signal; the pipe wakes the wait.
constexpr posix::SignalSet kSet = {.recorded = kCaught, .flags = SA_RESTART};

}  // namespace

SignalWatch::SignalWatch() : caught_(kSet) {}

bool SignalWatch::ended() const {
  return CaughtSignals::came(SIGHUP) || CaughtSignals::came(SIGTERM);
}

bool SignalWatch::take_interrupt() { return CaughtSignals::take(SIGINT); }

void SignalWatch::forget_interrupt() { CaughtSignals::forget(SIGINT); }

}  // namespace console::window
