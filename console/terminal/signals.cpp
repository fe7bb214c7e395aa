#include "signals.hpp"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <memory>

namespace console::terminal {
namespace {

volatile sig_atomic_t g_hang_up = 0;
volatile sig_atomic_t g_interrupt = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_wake_fd = -1;

// The reset a fatal handler sends. It is built outside any handler and never changed
// while armed: arm_emergency() disarms, swaps, and arms again.
volatile sig_atomic_t g_armed = 0;
EmergencyReset* g_reset = nullptr;

void wake_read_loop() {
  const int saved = errno;
  const int fd = g_wake_fd;
  if (fd >= 0) {
    const char byte = 0;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
  }
  errno = saved;
}

void on_hang_up(int) {
  g_hang_up = 1;
  wake_read_loop();
}

void on_interrupt(int) {
  g_interrupt = 1;
  wake_read_loop();
}

void on_resize(int) {
  g_resized = 1;
  wake_read_loop();
}

void send_emergency_reset() {
  if (!g_armed) return;
  g_armed = 0;
  const EmergencyReset& reset = *g_reset;
  const char* p = reset.bytes.data();
  std::size_t left = reset.bytes.size();
  while (left > 0) {
    ssize_t n = ::write(reset.out_fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  for (const EmergencyReset::Modes& m : reset.modes) tcsetattr(m.fd, TCSANOW, &m.modes);
}

void on_fatal(int sig) {
  send_emergency_reset();
  // SA_RESETHAND has put the default action back: the signal ends the process as it
  // would have without us, core dump and exit status included.
  raise(sig);
}

constexpr int kFatal[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGQUIT,   SIGTRAP, SIGSYS,
                          SIGXCPU, SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF};

}  // namespace

bool hang_up_came() { return g_hang_up != 0; }

bool take_interrupt() {
  if (!g_interrupt) return false;
  g_interrupt = 0;
  return true;
}

bool take_resize() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

void forget_interrupt() { g_interrupt = 0; }

WakePipe::WakePipe() {
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
  read_fd_ = fds[0];
  write_fd_ = fds[1];
  g_wake_fd = write_fd_;
}

WakePipe::~WakePipe() {
  if (read_fd_ < 0) return;
  g_wake_fd = -1;
  ::close(read_fd_);
  ::close(write_fd_);
}

void WakePipe::drain() const {
  char drain[64];
  while (::read(read_fd_, drain, sizeof drain) > 0) {
  }
}

SignalHandlers::SignalHandlers(const WakePipe&) {
  const auto handle = [this](int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    Saved saved{sig, {}};
    if (sigaction(sig, &sa, &saved.action) == 0) saved_.push_back(saved);
  };
  // SIGHUP and SIGTERM mean the console has gone away.
  handle(SIGHUP, on_hang_up, SA_RESTART);
  handle(SIGTERM, on_hang_up, SA_RESTART);
  handle(SIGINT, on_interrupt, SA_RESTART);
  handle(SIGWINCH, on_resize, SA_RESTART);
  for (int sig : kFatal) handle(sig, on_fatal, SA_RESETHAND | SA_NODEFER);
}

SignalHandlers::~SignalHandlers() {
  disarm_emergency();
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    sigaction(it->sig, &it->action, nullptr);
  }
}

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

}  // namespace console::terminal
