#include "stream_signals.hpp"

#include <time.h>

#include "console/session_ended.hpp"

namespace console::stream {
namespace {

constexpr posix::CaughtSignal kEnding[] = {{SIGINT}, {SIGQUIT}, {SIGTERM}, {SIGHUP}};
constexpr int kIgnored[] = {SIGPIPE, SIGXFSZ};

// The timer that sends a recorded signal again, and whether it runs.
timer_t g_again{};
volatile sig_atomic_t g_has_timer = 0;
volatile sig_atomic_t g_timer_running = 0;

constexpr long kAgainEveryNs = 10'000'000;

void send_again(int) {
  if (g_has_timer && !g_timer_running) {
    g_timer_running = 1;
    const itimerspec every{{0, kAgainEveryNs}, {0, kAgainEveryNs}};
    timer_settime(g_again, 0, &every, nullptr);
  }
}

// No SA_RESTART: a signal ends a read, a write or a wait that blocks, rather than let it
// go on.
constexpr posix::SignalSet kSet = {.recorded = kEnding, .also = send_again, .ignored = kIgnored};

}  // namespace

// Held until the timer is there: the first signal starts it.
StreamSignals::StreamSignals() : caught_(kSet, posix::CaughtSignals::Start::held) {
  g_has_timer = 0;
  g_timer_running = 0;
  for (const posix::CaughtSignal& c : kEnding) {
    if (!caught_.recording(c.sig)) continue;
    sigevent again{};
    again.sigev_notify = SIGEV_SIGNAL;
    again.sigev_signo = c.sig;
    has_timer_ = timer_create(CLOCK_MONOTONIC, &again, &again_) == 0;
    g_again = again_;
    g_has_timer = has_timer_;
    break;
  }
  caught_.deliver();
}

StreamSignals::~StreamSignals() {
  // The signals are still recorded, and the timer may still send one; whatever comes
  // now has no say in the game any more.
  g_has_timer = 0;
  if (has_timer_) timer_delete(again_);
}

void StreamSignals::check() const {
  const int sig = posix::CaughtSignals::first();
  if (sig == SIGINT || sig == SIGQUIT) throw SessionEnded(Ending::break_key);
  if (sig != 0) throw SessionEnded(Ending::hung_up);
}

}  // namespace console::stream
