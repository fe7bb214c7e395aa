#pragma once

#include <signal.h>

namespace console::stream {

// The signals that end a game on plain streams: SIGINT and SIGQUIT (the break keys of a
// terminal, also when only one side of the game is a terminal) and SIGTERM and SIGHUP.
// Their handler only records the first one and wakes whoever waits, through a pipe
// that every wait watches as well as its descriptor, so that a signal between a check
// and the wait is never lost; the game ends at its next read or write, which ask with
// check(), however much input is readable and however much room there is for output.
// They are not blocked, so that a read or write that blocks is interrupted.
//
// SIGPIPE and SIGXFSZ, which would kill the program, are ignored: a closed pipe and a
// file over its size limit show up as a failed write instead, which ends the game
// quietly. A signal that was ignored when the program started (as nohup or a shell's
// background job leave them) stays ignored. Everything is put back as it was found
// when this goes.
class StreamSignals {
 public:
  StreamSignals();
  ~StreamSignals();
  StreamSignals(const StreamSignals&) = delete;
  StreamSignals& operator=(const StreamSignals&) = delete;

  // Ends the game (SessionEnded) if a signal has come.
  void check() const;
  // Waits until the descriptor is ready for `events`, or a signal comes, which ends the
  // game (SessionEnded).
  void wait(int fd, short events) const;
  // Whether a signal has come.
  bool came() const;

 private:
  static constexpr int kEnding[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
  static constexpr int kIgnored[] = {SIGPIPE, SIGXFSZ};
  static constexpr int kCount = sizeof kEnding / sizeof kEnding[0];
  static constexpr int kIgnoredCount = sizeof kIgnored / sizeof kIgnored[0];

  struct sigaction saved_ending_[kCount];
  struct sigaction saved_ignored_[kIgnoredCount];
  sigset_t saved_mask_;
  sigset_t handled_;        // the ending signals that were not ignored
  int wake_[2] = {-1, -1};  // the handler writes into [1]; waits watch [0]
};

}  // namespace console::stream
