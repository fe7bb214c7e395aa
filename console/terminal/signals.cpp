#include "signals.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <memory>

namespace console::terminal {
namespace {

volatile sig_atomic_t g_hang_up = 0;
volatile sig_atomic_t g_interrupt = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_suspend = 0;
volatile sig_atomic_t g_continued = 0;

// The reset a fatal handler sends. It is built outside any handler and never changed
// while armed: arm_emergency() disarms, swaps, and arms again.
volatile sig_atomic_t g_armed = 0;
volatile sig_atomic_t g_bytes_reached = 0;
EmergencyReset* g_reset = nullptr;

// How long a fatal handler waits for a terminal that takes no output, in all.
constexpr int kEmergencyWaitMs = 1000;
constexpr int kEmergencyPollMs = 50;

void record(volatile sig_atomic_t& flag) {
  flag = 1;
  posix::wake_from_handler();
}

bool take(volatile sig_atomic_t& flag) {
  if (!flag) return false;
  flag = 0;
  return true;
}

void on_hang_up(int) { record(g_hang_up); }
void on_interrupt(int) { record(g_interrupt); }
void on_resize(int) { record(g_resized); }
void on_suspend(int) { record(g_suspend); }
void on_continue(int) { record(g_continued); }

// Sends the bytes as far as the terminal takes them within kEmergencyWaitMs; a terminal
// that takes no output at all gets what fits, and the rest is dropped.
void send_emergency_bytes(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  int waits = kEmergencyWaitMs / kEmergencyPollMs;
  while (left > 0 && waits > 0) {
    pollfd out{fd, POLLOUT, 0};
    if (poll(&out, 1, kEmergencyPollMs) <= 0 || !(out.revents & POLLOUT)) {
      if (out.revents & (POLLHUP | POLLERR | POLLNVAL)) return;
      --waits;
      continue;
    }
    // Small pieces: room for one is what POLLOUT promises on a terminal that blocks.
    const ssize_t n = ::write(fd, p, left < 256 ? left : 256);
    if (n > 0) {
      p += n;
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    }
  }
}

void send_emergency_reset() {
  if (!g_armed) return;
  g_armed = 0;
  const EmergencyReset& reset = *g_reset;
  if (g_bytes_reached) send_emergency_bytes(reset.out_fd, reset.bytes);
  for (const EmergencyReset::Modes& m : reset.modes) tcsetattr(m.fd, TCSANOW, &m.modes);
}

void on_fatal(int sig) {
  send_emergency_reset();
  // SA_RESETHAND has put the default action back: the signal ends the process as it
  // would have without us, core dump and exit status included.
  raise(sig);
}

// Signals whose default action does not end the process, or that cannot be caught:
// left as they are, apart from those the back end takes itself.
bool leaves_the_process(int sig) {
  switch (sig) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGURG:
    case SIGTTIN:
    case SIGTTOU:
      return false;
    default:
      return true;
  }
}

}  // namespace

bool hang_up_came() { return g_hang_up != 0; }
bool interrupt_came() { return g_interrupt != 0; }

bool take_interrupt() { return take(g_interrupt); }
bool take_resize() { return take(g_resized); }
bool take_suspend() { return take(g_suspend); }
bool take_continued() { return take(g_continued); }

void forget_interrupt() { g_interrupt = 0; }

SignalHandlers::SignalHandlers(const WakePipe&) {
  // Held back while the handlers change: a signal that came ignored gets its
  // disposition back before anything is let through. SIGCONT and SIGWINCH are the
  // back end's own business, however the process found them.
  using posix::SavedActions;
  const HeldSignals held;
  saved_.take(SIGHUP, on_hang_up, 0);
  saved_.take(SIGTERM, on_hang_up, 0);
  saved_.take(SIGINT, on_interrupt, 0);
  saved_.take(SIGWINCH, on_resize, 0, SavedActions::IfIgnored::taken);
  saved_.take(SIGCONT, on_continue, 0, SavedActions::IfIgnored::taken);
  saved_.take(SIGTSTP, on_suspend, 0);
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGHUP || sig == SIGTERM || sig == SIGINT || sig == SIGWINCH || sig == SIGCONT ||
        sig == SIGTSTP || !leaves_the_process(sig)) {
      continue;
    }
    // The signals the C library keeps for itself refuse a handler.
    saved_.take(sig, on_fatal, SA_RESETHAND | SA_NODEFER);
  }
}

// The saved actions are put back after the reset is disarmed (saved_ goes after this
// body).
SignalHandlers::~SignalHandlers() { disarm_emergency(); }

void SignalHandlers::arm_emergency(EmergencyReset reset) {
  static std::unique_ptr<EmergencyReset> kept;
  auto next = std::make_unique<EmergencyReset>(std::move(reset));
  g_armed = 0;
  // A handler that runs from here on sees no reset, until the new one is in place.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  kept = std::move(next);
  g_reset = kept.get();
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_armed = 1;
}

void SignalHandlers::disarm_emergency() { g_armed = 0; }

void SignalHandlers::bytes_reached_terminal(bool reached) { g_bytes_reached = reached ? 1 : 0; }
bool SignalHandlers::bytes_known_to_have_reached() { return g_bytes_reached != 0; }

HeldSignals::HeldSignals() {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before_);
}

HeldSignals::~HeldSignals() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

void SignalHandlers::stop_as_suspended() const {
  struct sigaction ours {};
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  sigaction(SIGTSTP, &by_default, &ours);
  sigset_t tstp, before;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, &before);
  // Stops here until SIGCONT; in an orphaned process group the kernel drops it instead.
  raise(SIGTSTP);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace console::terminal
