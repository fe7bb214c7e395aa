#pragma once

#include <signal.h>
#include <termios.h>

#include <string>
#include <vector>

#include "console/posix/caught_signals.hpp"
#include "console/posix/held_signals.hpp"
#include "console/posix/wake_pipe.hpp"

// The signals the terminal back end takes, and what its handlers may touch. The
// handlers only record what happened and wake the read loop through a pipe
// (caught_signals.hpp); the loop acts on it. A signal that ends the process puts the
// terminal back first, with write(), poll() and tcsetattr() alone, since nothing else
// is safe in a handler. The handlers do not restart the call they interrupt: every wait
// of the back end looks at what came before it waits again.
namespace console::terminal {

using posix::HeldSignals;

// What came, as the read loop sees it.
bool hang_up_came();    // SIGHUP or SIGTERM: the console has gone away
bool interrupt_came();  // SIGINT, not yet taken
bool take_interrupt();  // SIGINT, once
bool take_resize();     // SIGWINCH, once
bool take_suspend();    // SIGTSTP, once
bool take_continued();  // SIGCONT, once
void forget_interrupt();

// How to put the terminal back from a handler: bytes to send, then modes to set.
struct EmergencyReset {
  int out_fd = -1;
  std::string bytes;
  struct Modes {
    int fd;
    termios modes;
  };
  std::vector<Modes> modes;
};

// Our handlers, in place of whatever the process had, for as long as this lives: for
// SIGHUP, SIGTERM, SIGINT, SIGWINCH, SIGTSTP and SIGCONT, and for every other signal
// whose default action ends the process, which puts the terminal back and then ends it
// by that default action, status and core dump included. A signal that the process
// ignored when it started stays ignored (nohup, a job started in the background by a
// shell without job control). The actions they replace are saved and put back when it
// goes, and SIGHUP, SIGTERM and SIGINT stay blocked until the process exits.
//
// The faults of the program have their handler from the start. Every other signal is
// held until the back end first asks for a key or waits for the terminal (in_place()),
// and only then gets its handler: the opening reaches the screen without waiting for
// some fifty calls, and a signal that comes meanwhile is handled then, before anything
// waits.
class SignalHandlers {
 public:
  SignalHandlers();
  ~SignalHandlers();
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;

  // Whether the pipe that wakes the waits could be made, and why not (errno).
  bool ok() const { return wake_.ok(); }
  int error() const { return wake_.error(); }
  // Puts every handler in place and lets the signals through, the first time.
  void in_place() { caught_.deliver(); }
  // The pipe the handlers write a byte to, so that a wait on the terminal wakes up: its
  // end to watch, once every handler is in place, and what woke it, drained.
  int wake_fd() {
    in_place();
    return wake_.read_fd();
  }
  void drain_wake() const { wake_.drain(); }

  // What a signal that ends the process sends before it does. Kept by the handlers
  // until the next call; an empty reset sends nothing.
  static void arm_emergency(EmergencyReset reset);
  static void disarm_emergency();
  // Whether bytes of ours have reached the terminal since it was taken: until they
  // have, there is nothing on it that the reset's bytes would undo, and it sends the
  // modes alone.
  static void bytes_reached_terminal(bool reached);
  static bool bytes_known_to_have_reached();

  // Who a suspension stops: the process alone, as a SIGTSTP sent to it does, or its
  // whole process group, the job, as the terminal's suspend key does, so that a
  // script waiting for the program stops with it and its shell sees the job stopped.
  enum class Stopping { process, job };
  // Stops as SIGTSTP does by default; returns once the process is continued.
  void stop_as_suspended(Stopping whom) const;

 private:
  posix::WakePipe wake_;
  posix::CaughtSignals caught_;
};

}  // namespace console::terminal
