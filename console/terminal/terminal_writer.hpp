#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "signals.hpp"

namespace console::terminal {

// Bytes to the terminal, sent without ever waiting in a way that a signal or a hang-up
// cannot end: the terminal is written through a description of its own, non-blocking
// (opened afresh where the system lets it, so that the shell's stays as it is), and a
// terminal that takes nothing for now is waited for in poll(), which the signals' wake
// pipe and a hang-up end. Where the terminal cannot be opened afresh the shared
// description is written as it is, a blocking write ending at the next signal.
class TerminalWriter {
 public:
  // `also_reads`: the terminal is the one the keys come from too, and the description
  // of our own is opened for reading as well, for the key source (read_fd()).
  TerminalWriter(int out_fd, SignalHandlers& signals, bool also_reads);
  ~TerminalWriter();
  TerminalWriter(const TerminalWriter&) = delete;
  TerminalWriter& operator=(const TerminalWriter&) = delete;

  bool ok() const { return fd_ >= 0; }
  // The descriptor written, for a signal handler's emergency reset.
  int fd() const { return fd_; }
  // The terminal's description of our own, non-blocking, for reading too; -1 where there
  // is none that reads.
  int read_fd() const { return own_ && reads_ ? fd_ : -1; }

  void add(std::string_view bytes) { queue_.append(bytes); }
  bool has_bytes() const { return sent_ < queue_.size(); }
  // Forgets what has not gone out.
  void drop();

  enum class Outcome {
    written,      // everything is on its way to the terminal
    interrupted,  // SIGINT came while the terminal took nothing, and `how` lets it end the wait
    ended,        // SIGHUP or SIGTERM came while the terminal took nothing; the rest is dropped
    gone,         // the terminal has hung up; the rest is dropped
  };
  struct Wait {
    bool interrupt_ends = false;
    // The program is ending after SIGHUP or SIGTERM: a terminal that takes nothing for
    // kGiveUpMs is given up.
    bool ending = false;
  };
  static constexpr int kGiveUpMs = 1000;

  // Sends what has been added, waiting for the terminal as `how` says.
  Outcome flush(Wait how);

 private:
  ssize_t write_piece(std::size_t size);
  enum class Room { ready, woken, none, gone };
  Room wait_for_room(int timeout_ms);

  int fd_ = -1;
  bool own_ = false;
  bool reads_ = false;
  SignalHandlers& signals_;
  std::string queue_;
  std::size_t sent_ = 0;
};

}  // namespace console::terminal
