#include "window_signals.hpp"

#include <signal.h>

#include "exit_deadlines.hpp"

namespace console::window {
namespace {

using posix::CaughtSignals;

// While the window opens, nothing of the game is there to end by itself. Once it is
// open, the toolkit's calls wait for the display through any signal: the game ends by
// itself once the wait is over, and the grace ends it should the display hold it
// longer.
void also(int sig) {
  if (ExitDeadlines::opening()) ExitDeadlines::end_now();
  if (sig != SIGINT) ExitDeadlines::end_within_grace();
}

constexpr posix::CaughtSignal kCaught[] = {{SIGHUP}, {SIGTERM}, {SIGINT}};
// The toolkit's own calls go on after a signal; the pipe wakes the wait.
constexpr posix::SignalSet kSet = {.recorded = kCaught, .flags = SA_RESTART, .also = also};

}  // namespace

SignalWatch::SignalWatch() : caught_(kSet) {}

bool SignalWatch::ended() const {
  return CaughtSignals::came(SIGHUP) || CaughtSignals::came(SIGTERM);
}

bool SignalWatch::take_interrupt() { return CaughtSignals::take(SIGINT); }

void SignalWatch::forget_interrupt() { CaughtSignals::forget(SIGINT); }

}  // namespace console::window
