#pragma once

#include <time.h>

#include <chrono>

#include "console/posix/saved_actions.hpp"

// The last resort of a window whose display holds the program: the toolkit waits for
// the display's answers inside its own calls, without a bound and through any signal,
// so a display that has stopped answering would hold the game there for as long as it
// stays stopped. Two timers end the process from outside those calls instead: one that
// a signal which ends the game starts, and one that runs while the program is inside a
// call on the display. Either ends the process with the status the game has then.
namespace console::window {

// How long one call on the display may wait for it before the display is taken for
// gone: far longer than any answer of a display that works takes.
inline constexpr std::chrono::milliseconds kDisplayAnswerBound{3000};
// How long a game may take to end after SIGHUP or SIGTERM.
inline constexpr std::chrono::milliseconds kEndingGrace{300};

class ExitDeadlines {
 public:
  ExitDeadlines();
  ~ExitDeadlines();
  ExitDeadlines(const ExitDeadlines&) = delete;
  ExitDeadlines& operator=(const ExitDeadlines&) = delete;

  bool ok() const { return ok_; }

  // How a deadline that passes ends the process: with `status`, after `line` (a whole
  // line, or null for none) on standard error. `line` must outlive the setting.
  static void set_ending(int status, const char* line = nullptr);
  // Safe in a signal handler: the process ends as set within kEndingGrace, unless it
  // ends sooner by itself. A later call does not put the end off.
  static void end_within_grace();
  // Safe in a signal handler: the process ends at once, with the status set and no line.
  [[noreturn]] static void end_now();

  // While the window opens, nothing of the game is there to end by itself: whatever
  // would end the game ends the process at once. Once it is open, the game ends its
  // own way, and the deadlines are the last resort.
  static bool opening();
  static void opened();

  // A call on the display: while one runs, the display has kDisplayAnswerBound to
  // answer. Calls inside a call count as the outer one. Costs no system call but the
  // clock's, but for one to start the timer when it is not running.
  class DisplayCall {
   public:
    DisplayCall();
    ~DisplayCall();
    DisplayCall(const DisplayCall&) = delete;
    DisplayCall& operator=(const DisplayCall&) = delete;
  };

 private:
  bool ok_ = false;
  timer_t grace_{};
  timer_t answer_{};
  posix::SavedActions saved_;
};

}  // namespace console::window
