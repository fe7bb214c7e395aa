#include "stream_signals.hpp"

#include <errno.h>
#include <poll.h>

#include "console/session_ended.hpp"

namespace console::stream {
namespace {

volatile sig_atomic_t g_signal = 0;

void record_signal(int sig) { g_signal = sig; }

}  // namespace

StreamSignals::StreamSignals() {
  g_signal = 0;
  struct sigaction sa {};
  sa.sa_handler = record_signal;
  sigemptyset(&sa.sa_mask);
  sigset_t ending;
  sigemptyset(&ending);
  for (int i = 0; i < 3; ++i) {
    sigaction(kEnding[i], &sa, &saved_ending_[i]);
    sigaddset(&ending, kEnding[i]);
  }
  sigprocmask(SIG_BLOCK, &ending, &saved_mask_);
  waiting_mask_ = saved_mask_;
  for (int sig : kEnding) sigdelset(&waiting_mask_, sig);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &saved_pipe_);
}

StreamSignals::~StreamSignals() {
  // A signal that came after the last wait has had its say in the exit status, or
  // came too late for one; it must not end the process with the default action once
  // the handlers are put back.
  sigset_t ending;
  sigemptyset(&ending);
  for (int sig : kEnding) sigaddset(&ending, sig);
  const timespec now{};
  while (sigtimedwait(&ending, nullptr, &now) > 0) {
  }
  sigaction(SIGPIPE, &saved_pipe_, nullptr);
  // The handlers go back before the mask, so that a signal still pending meets the
  // action it would have met without us.
  for (int i = 0; i < 3; ++i) sigaction(kEnding[i], &saved_ending_[i], nullptr);
  sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
}

void StreamSignals::wait(int fd, short events) const {
  pollfd p{fd, events, 0};
  for (;;) {
    if (g_signal == SIGINT) throw SessionEnded(Ending::break_key);
    if (g_signal != 0) throw SessionEnded(Ending::hung_up);
    if (ppoll(&p, 1, nullptr, &waiting_mask_) >= 0 || errno != EINTR) return;
  }
}

}  // namespace console::stream
