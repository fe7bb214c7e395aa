#pragma once

#include "console/posix/caught_signals.hpp"
#include "console/posix/wake_pipe.hpp"

// The signals that reach the window's game: SIGHUP and SIGTERM end it, SIGINT breaks it
// off, as on the terminal, and one that the process ignored when it started stays
// ignored there as well. Their handler only records the signal and wakes a pipe, which
// the event wait watches beside the display, so that a signal that comes just before
// the wait still wakes it; SIGHUP and SIGTERM also start the grace after which the
// process ends whatever the display does, and while the window opens any of the three
// ends it at once (exit_deadlines.hpp). The actions are put back as they were found
// when this goes, and the three stay blocked until the process exits
// (caught_signals.hpp).
namespace console::window {

class SignalWatch {
 public:
  SignalWatch();

  bool ok() const { return wake_.ok(); }
  // Readable once a signal has come.
  int fd() const { return wake_.read_fd(); }
  void drain() const { wake_.drain(); }

  bool ended() const;     // SIGHUP or SIGTERM came
  bool take_interrupt();  // SIGINT came, once
  void forget_interrupt();

 private:
  posix::WakePipe wake_;
  posix::CaughtSignals caught_;
};

}  // namespace console::window
