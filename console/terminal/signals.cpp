#include "signals.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <memory>

namespace console::terminal {
namespace {

using posix::CaughtSignals;

// The reset a fatal handler sends. It is built outside any handler and never changed
// while armed: arm_emergency() disarms, swaps, and arms again.
volatile sig_atomic_t g_armed = 0;
volatile sig_atomic_t g_bytes_reached = 0;
EmergencyReset* g_reset = nullptr;

// How long a fatal handler waits for a terminal that takes no output, in all.
constexpr int kEmergencyWaitMs = 1000;
constexpr int kEmergencyPollMs = 50;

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

// SIGCONT and SIGWINCH are the back end's own business, however the process found
// them. The handler does not restart the call it interrupts: every wait of the back end
// looks at what came before it waits again.
constexpr posix::CaughtSignal kCaught[] = {
    {SIGHUP}, {SIGTERM}, {SIGINT}, {SIGWINCH, true}, {SIGCONT, true}, {SIGTSTP},
};
constexpr posix::SignalSet kSet = {.recorded = kCaught, .every_other_ending = on_fatal};

}  // namespace

bool hang_up_came() { return CaughtSignals::came(SIGHUP) || CaughtSignals::came(SIGTERM); }
bool interrupt_came() { return CaughtSignals::came(SIGINT); }

bool take_interrupt() { return CaughtSignals::take(SIGINT); }
bool take_resize() { return CaughtSignals::take(SIGWINCH); }
bool take_suspend() { return CaughtSignals::take(SIGTSTP); }
bool take_continued() { return CaughtSignals::take(SIGCONT); }

void forget_interrupt() { CaughtSignals::forget(SIGINT); }

SignalHandlers::SignalHandlers() : caught_(kSet, CaughtSignals::Start::deferred) {}

// The saved actions are put back after the reset is disarmed (caught_ goes after this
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

void SignalHandlers::stop_as_suspended(Stopping whom) const {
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
  // Sent to the group, it reaches this process before kill() returns, since it is
  // unblocked here.
  if (whom == Stopping::job) {
    kill(0, SIGTSTP);
  } else {
    raise(SIGTSTP);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace console::terminal
