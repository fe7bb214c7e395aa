#include "stream_signals.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "console/session_ended.hpp"
#include "fd_above_standard.hpp"

namespace console::stream {
namespace {

volatile sig_atomic_t g_signal = 0;
volatile sig_atomic_t g_wake_fd = -1;

void record_signal(int sig) {
  if (g_signal == 0) g_signal = sig;
  const int saved_errno = errno;
  const char byte = 0;
  // The pipe is never read: once a byte is in, every wait from then on returns at once.
  if (g_wake_fd >= 0 && write(g_wake_fd, &byte, 1) < 0) {
  }
  errno = saved_errno;
}

bool ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

}  // namespace

StreamSignals::StreamSignals() {
  g_signal = 0;
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) == 0) {
    for (int& fd : wake_) fd = above_standard(fd);
  }
  if (wake_[0] < 0 || wake_[1] < 0) {
    for (int fd : wake_) {
      if (fd >= 0) close(fd);
    }
    wake_[0] = wake_[1] = -1;
  }
  g_wake_fd = wake_[1];
  struct sigaction record {};
  record.sa_handler = record_signal;
  sigemptyset(&record.sa_mask);
  for (int sig : kEnding) sigaddset(&record.sa_mask, sig);
  // No SA_RESTART: a signal ends a read or a write that blocks, rather than let it go on.
  record.sa_flags = 0;
  sigemptyset(&handled_);
  // Asked first, so that an ignored signal never meets the handler, even for a moment.
  for (int i = 0; i < kCount; ++i) {
    sigaction(kEnding[i], nullptr, &saved_ending_[i]);
    if (ignored(saved_ending_[i])) continue;
    sigaction(kEnding[i], &record, nullptr);
    sigaddset(&handled_, kEnding[i]);
  }
  sigprocmask(SIG_UNBLOCK, &handled_, &saved_mask_);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int i = 0; i < kIgnoredCount; ++i) sigaction(kIgnored[i], &ignore, &saved_ignored_[i]);
}

StreamSignals::~StreamSignals() {
  // A signal that came after the last read or write has had its say in the exit
  // status, or came too late for one; it must not end the process with the default
  // action once the handlers are put back.
  sigprocmask(SIG_BLOCK, &handled_, nullptr);
  const timespec now{};
  while (sigtimedwait(&handled_, nullptr, &now) > 0) {
  }
  for (int i = 0; i < kIgnoredCount; ++i) sigaction(kIgnored[i], &saved_ignored_[i], nullptr);
  // The handlers go back before the mask, so that a signal still pending meets the
  // action it would have met without us.
  for (int i = 0; i < kCount; ++i) sigaction(kEnding[i], &saved_ending_[i], nullptr);
  sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
  g_wake_fd = -1;
  for (int fd : wake_) {
    if (fd >= 0) close(fd);
  }
}

bool StreamSignals::came() const { return g_signal != 0; }

void StreamSignals::check() const {
  const int sig = g_signal;
  if (sig == SIGINT || sig == SIGQUIT) throw SessionEnded(Ending::break_key);
  if (sig != 0) throw SessionEnded(Ending::hung_up);
}

void StreamSignals::wait(int fd, short events) const {
  if (wake_[0] >= 0) {
    // A signal after the last check has put a byte into the wake-up pipe.
    pollfd p[2] = {{fd, events, 0}, {wake_[0], POLLIN, 0}};
    if (g_signal == 0) poll(p, 2, -1);
  } else {
    // No pipe to be had: blocked from the check on, and let in by ppoll only while it
    // sleeps, a signal that comes in between is pending when ppoll starts and wakes
    // it at once.
    sigset_t outside;
    sigprocmask(SIG_BLOCK, &handled_, &outside);
    pollfd p{fd, events, 0};
    if (g_signal == 0) ppoll(&p, 1, nullptr, &outside);
    sigprocmask(SIG_SETMASK, &outside, nullptr);
  }
  check();
}

}  // namespace console::stream
