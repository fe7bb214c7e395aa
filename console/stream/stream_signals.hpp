#pragma once

#include <signal.h>

namespace console::stream {

// The signals that end a game on plain streams (SIGINT, SIGTERM, SIGHUP), and SIGPIPE,
// which must not: a closed pipe shows up as a failed write instead, which ends the game
// quietly. The signals are blocked except while the program waits on a descriptor, so
// a signal always interrupts a wait and is never lost between a check and a blocking
// call. Everything is put back as it was found when this goes.
class StreamSignals {
 public:
  StreamSignals();
  ~StreamSignals();
  StreamSignals(const StreamSignals&) = delete;
  StreamSignals& operator=(const StreamSignals&) = delete;

  // Waits until the descriptor is ready for `events`; a signal, before or meanwhile,
  // ends the game (SessionEnded).
  void wait(int fd, short events) const;

 private:
  static constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP};

  struct sigaction saved_ending_[3];
  struct sigaction saved_pipe_;
  sigset_t saved_mask_;
  sigset_t waiting_mask_;
};

}  // namespace console::stream
