#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capabilities.hpp"
#include "setup_failure.hpp"
#include "signals.hpp"
#include "terminal_modes.hpp"
#include "terminal_writer.hpp"
#include "undo_list.hpp"

namespace console::terminal {

// The terminal taken over for the game: the signal handlers, the terminal's modes, its
// full-screen mode, the cursor, its scroll margins, its title stack and the input it
// reports. Every change goes on one undo list, so that each way out puts back the same
// things in the same order. Bytes go to the terminal through flush(), only while the
// terminal is held: while the process is in the foreground of its terminal and not
// suspended. One session at a time per process: the signal handlers serve one.
class TerminalSession {
 public:
  // Null, with the cause in `failure`, when the terminal cannot be driven; nothing has
  // been sent to the terminal then.
  static std::unique_ptr<TerminalSession> open(int in_fd, int out_fd, SetupFailure& failure);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Puts the terminal back as it was found, if it is held; then sends `epilogue` to the
  // terminal as the shell has it. Safe to call more than once.
  void restore(std::string_view epilogue = {});
  // The session goes on: restore() has not been called.
  bool live() const { return live_; }
  // What is drawn reaches the terminal.
  bool held() const { return undo_ && undo_->held(); }

  int in_fd() const { return in_fd_; }
  // The terminal opened afresh, non-blocking, for reading the keys; -1 where the session
  // has none that reads (KeySource).
  int read_fd() const { return writer_->read_fd(); }
  SignalHandlers& signals() { return *handlers_; }
  // Whether typed text and the cells are UTF-8; ASCII only where the locale names
  // another encoding (locale_encoding.hpp).
  bool utf8() const { return utf8_; }
  // What the terminal's description says.
  const Description& description() const { return description_; }
  // Its key strings, which only the key decoder wants, read once and given away; the
  // description is let go then. Empty after the first time.
  KeyStrings take_key_strings();

  // The terminal's size, as of the last update_size(): the terminal's own, or for a
  // terminal that gives none, its description's.
  struct Size {
    int rows = 0;
    int cols = 0;
    friend bool operator==(const Size&, const Size&) = default;
  };
  Size size() const { return size_; }
  // Reads the terminal's size anew, after SIGWINCH or a stop.
  void update_size();

  // Bytes for the terminal; flush() sends them.
  void send(std::string_view bytes);
  // Sends what send() was given, while the terminal is held, and drops it otherwise.
  TerminalWriter::Outcome flush(TerminalWriter::Wait how);

  // SIGTSTP, or the suspend key for `job`: gives the terminal back, stops as SIGTSTP
  // does, and once continued takes the terminal again if the process is in the
  // foreground.
  void suspend(SignalHandlers::Stopping whom);
  // SIGCONT: the process was stopped from outside, or moved to the foreground or the
  // background. In the foreground the terminal is held again and its modes put back;
  // in the background nothing is sent to it.
  void continued();
  // Makes every change hold again, where the terminal is held, as after a stop from
  // outside: whatever was sent to the terminal meanwhile may have undone some.
  void reassert();

 private:
  TerminalSession(int in_fd, int out_fd, Description description);
  bool start(SetupFailure& failure);
  void push_changes();
  void take();
  TerminalWriter::Wait ending_wait() const;

  int in_fd_;
  int out_fd_;
  // Standard input and output are one terminal: found once, it stays so.
  bool one_terminal_ = false;
  Description description_;
  // Made in start(), where what fails can be told.
  std::optional<SignalHandlers> handlers_;
  std::optional<TerminalWriter> writer_;
  std::optional<UndoList> undo_;
  FoundModes found_;
  Size size_;
  // The terminal told its rows: size_.rows is not the description's guess.
  bool rows_told_ = false;
  bool live_ = false;
  // Output was given up since the terminal was taken: the terminal may not show what
  // was sent to it, attributes among them.
  bool output_dropped_ = false;
  bool utf8_ = false;
};

}  // namespace console::terminal
