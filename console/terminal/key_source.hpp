#pragma once

#include <chrono>
#include <deque>
#include <vector>

#include "key_decoder.hpp"
#include "signals.hpp"

namespace console::terminal {

// What the terminal has for the read loop: a key, a signal to act on, or the reason no
// key will come.
struct Event {
  enum class Kind {
    key,
    resized,       // SIGWINCH: the terminal has a new size
    suspend,       // SIGTSTP
    continued,     // SIGCONT
    hang_up,       // the terminal has gone, or SIGHUP/SIGTERM came
    interrupt,     // SIGINT
    input_failed,  // reading fails for good (in the background with SIGTTIN ignored)
  };
  Kind kind = Kind::key;
  terminal_keys::Key key{};
};

// The player's keys, read from the terminal and decoded. Keys stay in the terminal
// until a read asks for them, so none is lost while the game is busy or stopped. This
// is the one place that decides the terminal has gone, or that no key can come.
class KeySource {
 public:
  // `read_fd`: the terminal behind `in_fd` already opened afresh, non-blocking, by whoever
  // outlives this; -1: this opens it itself.
  KeySource(int in_fd, int read_fd, SignalHandlers& signals, terminal_keys::Decoder decoder);
  ~KeySource();
  KeySource(const KeySource&) = delete;
  KeySource& operator=(const KeySource&) = delete;

  // Sleeps until there is something to report.
  Event next();
  // The description's key strings, where they are read after this was made: before
  // the first next().
  void learn_key_strings(KeyStrings key_strings) { decoder_.learn(std::move(key_strings)); }
  // A key has been read and decoded: next() returns without waiting.
  bool has_key() const { return !pending_.empty(); }
  // Forgets every key typed so far, and any sequence begun.
  void drop_typed();
  bool terminal_gone() const { return gone_ || hang_up_came(); }
  bool input_failed() const { return failed_; }
  // The terminal has hung up, as an output of the back end found out.
  void mark_gone() { gone_ = true; }

 private:
  void read_keys();
  void wait_for_input();

  int in_fd_;
  // The terminal read without blocking, where it can be opened afresh; -1 otherwise.
  int own_fd_;
  // own_fd_ was opened here, and is closed here.
  bool opened_here_;
  SignalHandlers& signals_;
  terminal_keys::Decoder decoder_;
  bool gone_ = false;
  bool failed_ = false;
  // When the last byte came, while a sequence is under way.
  std::chrono::steady_clock::time_point last_byte_;
  std::deque<terminal_keys::Key> pending_;
  // What the decoder gives for one read, kept so that a read allocates nothing.
  std::vector<terminal_keys::Key> decoded_;
};

}  // namespace console::terminal
