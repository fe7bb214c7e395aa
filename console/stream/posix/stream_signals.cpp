#include "stream_signals.hpp"

#include <errno.h>
#include <time.h>

#include "console/session_ended.hpp"

namespace console::stream {
namespace {

volatile sig_atomic_t g_signal = 0;
// The timer that sends a handled signal again, and whether it runs.
timer_t g_again{};
volatile sig_atomic_t g_has_timer = 0;
volatile sig_atomic_t g_timer_running = 0;

constexpr long kAgainEveryNs = 10'000'000;

void record_signal(int sig) {
  const int saved_errno = errno;
  if (g_signal == 0) g_signal = sig;
  if (g_has_timer && !g_timer_running) {
    g_timer_running = 1;
    const itimerspec every{{0, kAgainEveryNs}, {0, kAgainEveryNs}};
    timer_settime(g_again, 0, &every, nullptr);
  }
  errno = saved_errno;
}

bool ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

}  // namespace

StreamSignals::StreamSignals() {
  g_signal = 0;
  g_has_timer = 0;
  g_timer_running = 0;
  sigset_t all;
  sigemptyset(&all);
  for (int sig : kEnding) sigaddset(&all, sig);
  struct sigaction record {};
  record.sa_handler = record_signal;
  record.sa_mask = all;
  // No SA_RESTART: a signal ends a read, a write or a wait that blocks, rather than let
  // it go on.
  record.sa_flags = 0;
  // Blocked while the actions change: a signal that was ignored at start and comes
  // meanwhile stays pending, and is thrown away when it is ignored again.
  sigprocmask(SIG_BLOCK, &all, &saved_mask_);
  handled_ = all;
  for (int i = 0; i < kCount; ++i) {
    sigaction(kEnding[i], &record, &saved_ending_[i]);
    if (ignored(saved_ending_[i])) {
      sigaction(kEnding[i], &saved_ending_[i], nullptr);
      sigdelset(&handled_, kEnding[i]);
    }
  }
  for (int sig : kEnding) {
    if (!sigismember(&handled_, sig)) continue;
    sigevent again{};
    again.sigev_notify = SIGEV_SIGNAL;
    again.sigev_signo = sig;
    has_timer_ = timer_create(CLOCK_MONOTONIC, &again, &again_) == 0;
    g_again = again_;
    g_has_timer = has_timer_;
    break;
  }
  sigset_t during = saved_mask_;
  for (int sig : kEnding) sigdelset(&during, sig);
  sigprocmask(SIG_SETMASK, &during, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int i = 0; i < kIgnoredCount; ++i) sigaction(kIgnored[i], &ignore, &saved_ignored_[i]);
}

StreamSignals::~StreamSignals() {
  // A signal that came after the last read or write has had its say in the exit
  // status, or came too late for one; neither it nor the timer may end the process
  // with the default action once the handlers are put back.
  sigprocmask(SIG_BLOCK, &handled_, nullptr);
  g_has_timer = 0;
  if (has_timer_) timer_delete(again_);
  const timespec now{};
  while (sigtimedwait(&handled_, nullptr, &now) > 0) {
  }
  for (int i = 0; i < kIgnoredCount; ++i) sigaction(kIgnored[i], &saved_ignored_[i], nullptr);
  // The handlers go back before the mask, so that a signal still pending meets the
  // action it would have met without us.
  for (int i = 0; i < kCount; ++i) {
    if (sigismember(&handled_, kEnding[i])) sigaction(kEnding[i], &saved_ending_[i], nullptr);
  }
  sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
}

void StreamSignals::check() const {
  const int sig = g_signal;
  if (sig == SIGINT || sig == SIGQUIT) throw SessionEnded(Ending::break_key);
  if (sig != 0) throw SessionEnded(Ending::hung_up);
}

}  // namespace console::stream
