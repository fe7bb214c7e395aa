#pragma once

#include <signal.h>
#include <time.h>

#include "console/posix/caught_signals.hpp"

namespace console::stream {

// The signals that end a game on plain streams: SIGINT and SIGQUIT (the break keys of a
// terminal, also when only one side of the game is a terminal), SIGTERM and SIGHUP.
// Their handler only records them (caught_signals.hpp); the game ends at its next read
// or write, which ask with check(), however much input is readable and however much
// room there is for output. They interrupt whatever read, write or wait blocks. A
// signal can still come between a check and the call that then blocks: from the first
// signal on, a timer of the program's own sends one of them again every 10 ms, which
// interrupts whatever blocks, until the game has ended.
//
// SIGPIPE and SIGXFSZ, which would kill the program, are ignored: a closed pipe and a
// file over its size limit show up as a failed write instead, which ends the game
// quietly. A signal that was ignored when the program started (as nohup or a shell's
// background job leave them) stays ignored. The actions are put back when this goes,
// and the four stay blocked until the process exits.
class StreamSignals {
 public:
  StreamSignals();
  ~StreamSignals();
  StreamSignals(const StreamSignals&) = delete;
  StreamSignals& operator=(const StreamSignals&) = delete;

  // Ends the game (SessionEnded) if a signal has come.
  void check() const;

 private:
  posix::CaughtSignals caught_;
  timer_t again_{};
  bool has_timer_ = false;
};

}  // namespace console::stream
