#pragma once

#include "console/windows/control_events.hpp"

namespace console::stream {

// What ends a game on plain streams on Windows: the console's control events. A break
// (Ctrl+C, Ctrl+Break, in the console the game was started from, also when only one
// side of the game is that console) and a close (the console window closed, the user
// logging off, the system shutting down). The game ends at its next read or write,
// which ask with check(), however much input is readable and however much room there
// is for output; a read or a write that blocks is interrupted (ControlEvents).
class StreamSignals {
 public:
  StreamSignals() : events_(windows::ControlEvents::Waits::in_blocking_io) {}

  // Ends the game (SessionEnded) if an event has come.
  void check() const;

 private:
  windows::ControlEvents events_;
};

}  // namespace console::stream
