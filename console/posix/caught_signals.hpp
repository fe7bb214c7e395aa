#pragma once

#include <signal.h>

#include <span>

#include "saved_actions.hpp"

// The signals a back end takes from the process for as long as it lives, and what came
// of them. One handler records each signal of a named set, wakes the pipe that lives
// (wake_pipe.hpp) and does nothing else; the back end looks at what came where it can
// act on it. The actions they replace are saved and put back when this goes.
//
// Once the back end is done, the game's status is decided: from then on the signals of
// the set whose default action would end the process stay blocked until it exits, so
// that one that keeps coming (a supervisor repeating SIGTERM) cannot end it otherwise,
// however long the way out takes. A later back end of the same process takes them again
// and lets them through, and gets whatever came meanwhile.
namespace console::posix {

struct CaughtSignal {
  int sig;
  // Taken even when the process started with it ignored, for a signal that is the back
  // end's own business (SIGWINCH, SIGCONT); others ignored at start stay ignored, as
  // nohup and a shell's background job mean them to.
  bool even_if_ignored = false;
};

struct SignalSet {
  // The signals recorded.
  std::span<const CaughtSignal> recorded = {};
  // The recording handler's flags: SA_RESTART, or 0 for a signal to end the call it
  // interrupts.
  int flags = 0;
  // Called by the handler after each signal is recorded; async-signal-safe only.
  void (*also)(int sig) = nullptr;
  // Signals ignored for as long as these are taken (SIGPIPE, SIGXFSZ), unless recorded.
  std::span<const int> ignored = {};
  // The handler, with SA_RESETHAND and SA_NODEFER, of every other signal whose default
  // action ends the process and that can be caught: it can undo what the back end did
  // and raise the signal again, which then ends the process by that default action.
  void (*every_other_ending)(int sig) = nullptr;
};

// Whether `sig`'s default action ends the process (with or without a core dump).
bool ends_the_process_by_default(int sig);
// Whether `sig` is one that the program's own faults raise (a bad access, an illegal
// instruction, abort()): sent to the very thread that made it, it cannot wait, and the
// kernel ends the process by default if it finds it held.
bool faults_of_the_program(int sig);

// What the handler has recorded, read where a back end looks at what came: at every
// text and every wait, so it is read in place rather than through a call.
namespace recorded {
extern volatile sig_atomic_t came[NSIG];
extern volatile sig_atomic_t first;
}  // namespace recorded

class CaughtSignals {
 public:
  // Whether the set's signals reach their handler as soon as it is in place, or only
  // once deliver() is called, every signal held back until then: what must be ready
  // before a handler runs is made between the two, in a few calls that nothing may
  // interrupt. Deferred is held, and also leaves the handlers themselves to deliver(),
  // but for the faults a program makes itself (faults_of_the_program()), which have
  // theirs at once and are never held: a back end that has work to show first puts
  // them in place, some fifty calls, only once it is shown. Nothing that waits may come
  // before deliver() then, since no signal could end the wait.
  enum class Start { delivered, held, deferred };

  // One set at a time per process: the handler records for the one that lives.
  explicit CaughtSignals(const SignalSet& set, Start start = Start::delivered);
  ~CaughtSignals();
  CaughtSignals(const CaughtSignals&) = delete;
  CaughtSignals& operator=(const CaughtSignals&) = delete;

  // Lets the recorded signals reach their handler, after Start::held; after
  // Start::deferred, puts the handlers in place first. Once: later calls do nothing.
  void deliver();
  // Whether `sig` has the recording handler: not one ignored at start that stays so, nor
  // one whose handler deliver() has still to put in place.
  bool recording(int sig) const { return sigismember(&recording_, sig) == 1; }

  // What came, as the back end sees it: recorded and not taken since;
  static bool came(int sig) { return recorded::came[sig] != 0; }
  // the same, once, and then forgotten;
  static bool take(int sig) {
    if (!recorded::came[sig]) return false;
    recorded::came[sig] = 0;
    return true;
  }
  static void forget(int sig) { recorded::came[sig] = 0; }
  // the first that came since the set was taken, 0 for none.
  static int first() { return recorded::first; }

 private:
  // Puts in place every handler of the set but the faults'.
  void take_the_rest();
  void take_every_other_ending(const sigset_t& which);
  bool all_taken() const { return start_ != Start::deferred || delivered_; }

  SignalSet set_;
  Start start_;
  sigset_t named_;
  sigset_t ending_faults_;  // every_other_ending's: the program's faults
  sigset_t ending_others_;  // and the rest
  sigset_t recording_;
  sigset_t before_;        // the mask the set found
  sigset_t deliver_mask_;  // the mask from deliver() on
  sigset_t held_at_the_end_;
  bool delivered_ = false;
  SavedActions saved_;
};

}  // namespace console::posix
