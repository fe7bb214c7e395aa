#pragma once

#include <deque>

#include "console/utf8.hpp"
#include "curses.hpp"
#include "signals.hpp"
#include "terminal_keys.hpp"

namespace console::terminal {

// What the terminal has for the read loop: a key, a new size, or the reason no key
// will come.
struct Event {
  enum class Kind {
    key,
    resized,    // `from_signal`: the terminal said so (SIGWINCH), curses does not know yet
    hang_up,    // the terminal has gone, or SIGHUP/SIGTERM came
    interrupt,  // SIGINT
  };
  Kind kind = Kind::key;
  terminal_keys::Key key{};
  bool from_signal = false;
};

// The player's keys, fetched from curses and decoded. Keys stay in the terminal until
// a read asks for them, so none is lost while the game is busy. This is the one place
// that decides the terminal has gone.
class KeySource {
 public:
  KeySource(WINDOW* window, int in_fd, const WakePipe& wake, bool utf8);

  // Sleeps until there is something to report.
  Event next();
  // Forgets every key typed so far, and any sequence begun.
  void drop_typed();
  bool terminal_gone() const { return gone_ || hang_up_came(); }

 private:
  void take(int code);
  bool wait_for_input();

  WINDOW* window_;
  int in_fd_;
  const WakePipe& wake_;
  // Typed text comes as UTF-8; without a UTF-8 locale only ASCII is taken.
  bool utf8_;
  bool gone_ = false;
  utf8::Decoder text_;
  terminal_keys::Decoder decoder_;
  std::deque<terminal_keys::Key> pending_;
};

}  // namespace console::terminal
