#include "caught_signals.hpp"

#include <errno.h>

#include <atomic>

#include "wake_pipe.hpp"

namespace console::posix {

namespace recorded {
volatile sig_atomic_t came[NSIG];
volatile sig_atomic_t first = 0;
}  // namespace recorded

namespace {

void (*volatile g_also)(int) = nullptr;

void record(int sig) {
  const int saved = errno;
  if (recorded::first == 0) recorded::first = sig;
  recorded::came[sig] = 1;
  wake_from_handler();
  if (void (*also)(int) = g_also) also(sig);
  errno = saved;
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
  for (volatile sig_atomic_t& flag : recorded::came) flag = 0;
  recorded::first = 0;
  g_also = set.also;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  sigset_t named;
  sigemptyset(&named);
  for (const CaughtSignal& c : set.recorded) sigaddset(&named, c.sig);
  sigemptyset(&recording_);
  sigemptyset(&held_at_the_end_);
  // Every signal there is, where the set takes all that end the process: the list of
  // saved actions grows no more.
  saved_.reserve(set.every_other_ending != nullptr ? NSIG
                                                   : set.recorded.size() + set.ignored.size());
  // Everything held back while the actions change: a signal that the process ignored
  // at start and that comes meanwhile is thrown away when it is ignored again, rather
  // than meet the recording handler.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);

  struct sigaction action {};
  action.sa_handler = record;
  action.sa_mask = named;
  action.sa_flags = set.flags;
  for (const CaughtSignal& c : set.recorded) {
    const auto if_ignored =
        c.even_if_ignored ? SavedActions::IfIgnored::taken : SavedActions::IfIgnored::stays_ignored;
    if (saved_.take(c.sig, action, if_ignored)) sigaddset(&recording_, c.sig);
    if (ends_the_process_by_default(c.sig)) sigaddset(&held_at_the_end_, c.sig);
  }
  action = {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_IGN;
  for (const int sig : set.ignored) {
    if (!sigismember(&named, sig)) saved_.take(sig, action);
  }
  if (set.every_other_ending != nullptr) {
    action.sa_handler = set.every_other_ending;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int sig = 1; sig < NSIG; ++sig) {
      if (sigismember(&named, sig) || sig == SIGKILL || !ends_the_process_by_default(sig)) {
        continue;
      }
      // The signals the C library keeps for itself refuse a handler.
      saved_.take(sig, action);
    }
  }
  // The set's own signals reach the back end however the mask had them.
  deliver_mask_ = before;
  for (const CaughtSignal& c : set.recorded) sigdelset(&deliver_mask_, c.sig);
  // Until deliver(), every signal stays held.
  if (start == Start::delivered) deliver();
}

// The body runs before saved_ puts the actions back: by then the signals that could end
// the process are blocked for good.
CaughtSignals::~CaughtSignals() {
  sigprocmask(SIG_BLOCK, &held_at_the_end_, nullptr);
  g_also = nullptr;
}

void CaughtSignals::deliver() { sigprocmask(SIG_SETMASK, &deliver_mask_, nullptr); }

}  // namespace console::posix
