#include "caught_signals.hpp"

#include <errno.h>

#include <atomic>

#include "wake_pipe.hpp"

namespace console::posix {
namespace {

volatile sig_atomic_t g_came[NSIG];
volatile sig_atomic_t g_first = 0;
void (*volatile g_also)(int) = nullptr;

void record(int sig) {
  const int saved = errno;
  if (g_first == 0) g_first = sig;
  g_came[sig] = 1;
  wake_from_handler();
  if (void (*also)(int) = g_also) also(sig);
  errno = saved;
}

bool in(std::span<const CaughtSignal> set, int sig) {
  for (const CaughtSignal& c : set) {
    if (c.sig == sig) return true;
  }
  return false;
}

}  // namespace

bool ends_the_process_by_default(int sig) {
  switch (sig) {
    case SIGCHLD:
    case SIGCONT:
    case SIGURG:
    case SIGWINCH:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
      return false;
    default:
      return sig > 0 && sig < NSIG;
  }
}

CaughtSignals::CaughtSignals(const SignalSet& set, Start start) {
  for (volatile sig_atomic_t& came : g_came) came = 0;
  g_first = 0;
  g_also = set.also;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  sigemptyset(&recording_);
  sigemptyset(&held_at_the_end_);
  // Everything held back while the actions change: a signal that the process ignored
  // at start and that comes meanwhile is thrown away when it is ignored again, rather
  // than meet the recording handler.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  sigset_t blocked_while_handled;
  sigemptyset(&blocked_while_handled);
  for (const CaughtSignal& c : set.recorded) sigaddset(&blocked_while_handled, c.sig);
  for (const CaughtSignal& c : set.recorded) {
    const auto if_ignored =
        c.even_if_ignored ? SavedActions::IfIgnored::taken : SavedActions::IfIgnored::stays_ignored;
    if (saved_.take(c.sig, record, set.flags, if_ignored, &blocked_while_handled)) {
      sigaddset(&recording_, c.sig);
    }
  }
  for (const int sig : set.ignored) {
    if (!in(set.recorded, sig)) saved_.take(sig, SIG_IGN, 0);
  }
  if (set.every_other_ending != nullptr) {
    for (int sig = 1; sig < NSIG; ++sig) {
      if (in(set.recorded, sig) || sig == SIGKILL || !ends_the_process_by_default(sig)) continue;
      // The signals the C library keeps for itself refuse a handler.
      saved_.take(sig, set.every_other_ending, SA_RESETHAND | SA_NODEFER);
    }
  }
  // The set's own signals reach the back end however the mask had them.
  deliver_mask_ = before;
  for (const CaughtSignal& c : set.recorded) sigdelset(&deliver_mask_, c.sig);
  // Until deliver(), every signal stays held.
  if (start == Start::delivered) deliver();
  for (const CaughtSignal& c : set.recorded) {
    if (ends_the_process_by_default(c.sig)) sigaddset(&held_at_the_end_, c.sig);
  }
}

// The body runs before saved_ puts the actions back: by then the signals that could end
// the process are blocked for good.
CaughtSignals::~CaughtSignals() {
  sigprocmask(SIG_BLOCK, &held_at_the_end_, nullptr);
  g_also = nullptr;
}

void CaughtSignals::deliver() { sigprocmask(SIG_SETMASK, &deliver_mask_, nullptr); }

bool CaughtSignals::came(int sig) { return g_came[sig] != 0; }

bool CaughtSignals::take(int sig) {
  if (!g_came[sig]) return false;
  g_came[sig] = 0;
  return true;
}

void CaughtSignals::forget(int sig) { g_came[sig] = 0; }

int CaughtSignals::first() { return g_first; }

}  // namespace console::posix
