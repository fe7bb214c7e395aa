#pragma once

#include <windows.h>

namespace console::windows {

// The console's control events, which stand on Windows where a terminal has signals:
// Ctrl+C and Ctrl+Break (a break), and the console window closed, the user logging off
// or the system shutting down (a close). The system delivers each on a thread of its
// own; the program has one thread of its own, so the handler only records the event
// and wakes the wait of that thread, which then ends the game as the event wants it.
//
// After a close the system ends the process once the handler returns, with a status of
// its own. The handler therefore never returns from a close: the program's thread puts
// the console back and ends the process itself, with 255, well within the seconds the
// system allows.
//
// Only one exists at a time; its handler stays in place until the process exits, and
// does nothing once the object has gone. Ctrl+C that the process was started to
// ignore stays ignored: the system does not deliver it.
class ControlEvents {
 public:
  enum class Waits {
    // The program's thread waits on wake() beside what it reads.
    on_wake,
    // It blocks in reads and writes of files and pipes: from the first event on, the
    // handler also cancels its blocking I/O every few milliseconds until this object
    // goes, so that a read or write entered just after the event was looked for
    // cannot block for ever.
    in_blocking_io,
  };

  explicit ControlEvents(Waits waits);
  ~ControlEvents();
  ControlEvents(const ControlEvents&) = delete;
  ControlEvents& operator=(const ControlEvents&) = delete;

  // A close, a log-off or a shutdown has come: the console, or the session, is going.
  bool closing() const;
  // Whether a break has come since the last call; each break is taken once.
  bool take_break();
  // Whether a break has come and not been taken.
  bool break_pending() const;
  // Signalled from the first event on, until take_wake().
  HANDLE wake() const;
  // The wake back to unsignalled, for a wait that has dealt with what woke it.
  void take_wake();
};

}  // namespace console::windows
