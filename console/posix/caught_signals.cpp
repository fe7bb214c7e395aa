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

bool faults_of_the_program(int sig) {
  switch (sig) {
    case SIGSEGV:
    case SIGBUS:
    case SIGFPE:
    case SIGILL:
    case SIGTRAP:
    case SIGSYS:
    case SIGABRT:
      return true;
    default:
      return false;
  }
}

CaughtSignals::CaughtSignals(const SignalSet& set, Start start) : set_(set), start_(start) {
  for (volatile sig_atomic_t& flag : recorded::came) flag = 0;
  recorded::first = 0;
  g_also = set.also;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  sigemptyset(&named_);
  sigemptyset(&held_at_the_end_);
  for (const CaughtSignal& c : set.recorded) {
    sigaddset(&named_, c.sig);
    if (ends_the_process_by_default(c.sig)) sigaddset(&held_at_the_end_, c.sig);
  }
  // What the handler of every other ending signal takes: the program's faults, and the
  // rest.
  sigemptyset(&ending_faults_);
  sigemptyset(&ending_others_);
  if (set.every_other_ending != nullptr) {
    for (int sig = 1; sig < NSIG; ++sig) {
      if (sigismember(&named_, sig) || sig == SIGKILL || !ends_the_process_by_default(sig)) {
        continue;
      }
      sigaddset(faults_of_the_program(sig) ? &ending_faults_ : &ending_others_, sig);
    }
  }
  sigemptyset(&recording_);
  // Every signal there is, where the set takes all that end the process: the list of
  // saved actions grows no more.
  saved_.reserve(set.every_other_ending != nullptr ? NSIG
                                                   : set.recorded.size() + set.ignored.size());
  // Everything held back while the actions change: a signal that the process ignored
  // at start and that comes meanwhile is thrown away when it is ignored again, rather
  // than meet the recording handler.
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before_);
  // The set's own signals reach the back end however the mask had them.
  deliver_mask_ = before_;
  for (const CaughtSignal& c : set.recorded) sigdelset(&deliver_mask_, c.sig);

  take_every_other_ending(ending_faults_);
  if (start == Start::deferred) {
    // Held: the signals the set is still to take, and no others; never a fault.
    sigset_t held = before_;
    sigorset(&held, &held, &named_);
    sigorset(&held, &held, &ending_others_);
    for (const int sig : set_.ignored) sigaddset(&held, sig);
    for (int sig = 1; sig < NSIG; ++sig) {
      if (faults_of_the_program(sig)) sigdelset(&held, sig);
    }
    sigprocmask(SIG_SETMASK, &held, nullptr);
    return;
  }
  take_the_rest();
  // Until deliver(), every signal stays held.
  if (start == Start::delivered) deliver();
}

void CaughtSignals::take_the_rest() {
  struct sigaction action {};
  action.sa_handler = record;
  action.sa_mask = named_;
  action.sa_flags = set_.flags;
  for (const CaughtSignal& c : set_.recorded) {
    const auto if_ignored =
        c.even_if_ignored ? SavedActions::IfIgnored::taken : SavedActions::IfIgnored::stays_ignored;
    if (saved_.take(c.sig, action, if_ignored)) sigaddset(&recording_, c.sig);
  }
  action = {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_IGN;
  for (const int sig : set_.ignored) {
    if (!sigismember(&named_, sig)) saved_.take(sig, action);
  }
  take_every_other_ending(ending_others_);
}

void CaughtSignals::take_every_other_ending(const sigset_t& which) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = set_.every_other_ending;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int sig = 1; sig < NSIG; ++sig) {
    // The signals the C library keeps for itself refuse a handler.
    if (sigismember(&which, sig)) saved_.take(sig, action);
  }
}

// The body runs before saved_ puts the actions back: by then the signals that could end
// the process are blocked for good. A deferred set never delivered gives the mask back
// as it found it, but for those: whatever else came meanwhile meets the action that
// was there before, as it would have without the set.
CaughtSignals::~CaughtSignals() {
  if (all_taken()) {
    sigprocmask(SIG_BLOCK, &held_at_the_end_, nullptr);
  } else {
    sigset_t mask = before_;
    sigorset(&mask, &mask, &held_at_the_end_);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
  }
  g_also = nullptr;
}

void CaughtSignals::deliver() {
  if (delivered_) return;
  // Every signal whose action changes now is held, as while the constructor took them.
  if (!all_taken()) take_the_rest();
  delivered_ = true;
  sigprocmask(SIG_SETMASK, &deliver_mask_, nullptr);
}

}  // namespace console::posix
