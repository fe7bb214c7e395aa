#include "window_signals.hpp"

#include <signal.h>

#include "exit_deadlines.hpp"

namespace console::window {
namespace {

volatile sig_atomic_t g_ended = 0;
volatile sig_atomic_t g_interrupt = 0;

// The toolkit's calls wait for the display through any signal; the game ends by itself
// once the wait is over, and the grace ends it should the display hold it longer.
void on_end(int) {
  if (ExitDeadlines::opening()) ExitDeadlines::end_now();
  g_ended = 1;
  posix::wake_from_handler();
  ExitDeadlines::end_within_grace();
}

void on_interrupt(int) {
  if (ExitDeadlines::opening()) ExitDeadlines::end_now();
  g_interrupt = 1;
  posix::wake_from_handler();
}

}  // namespace

SignalWatch::SignalWatch() {
  if (!wake_.ok()) return;
  g_ended = 0;
  g_interrupt = 0;
  // The toolkit's own calls go on after a signal; the pipe wakes the wait.
  saved_.take(SIGHUP, on_end, SA_RESTART);
  saved_.take(SIGTERM, on_end, SA_RESTART);
  saved_.take(SIGINT, on_interrupt, SA_RESTART);
}

bool SignalWatch::ended() const { return g_ended != 0; }

bool SignalWatch::take_interrupt() {
  if (!g_interrupt) return false;
  g_interrupt = 0;
  return true;
}

void SignalWatch::forget_interrupt() { g_interrupt = 0; }

}  // namespace console::window
