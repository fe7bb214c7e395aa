#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "curses_output.hpp"
#include "signals.hpp"
#include "terminal_modes.hpp"
#include "terminal_writer.hpp"
#include "undo_list.hpp"

struct screen;

namespace console::terminal {

// The terminal taken over for the game: the signal handlers, curses from newterm() to
// endwin(), the terminal's modes, its scroll margins, its title stack and the input it
// reports. Every change goes on one undo list, so that each way out puts back the same
// things in the same order. curses draws into memory (curses_output.hpp); what it drew
// goes to the terminal through flush(), only while the terminal is held: while the
// process is in the foreground of its terminal and not suspended. One session at a time
// per process: the signal handlers serve one.
class TerminalSession {
 public:
  // Null, with the cause in `why_not`, when the terminal cannot be driven; nothing has
  // been sent to the terminal then.
  static std::unique_ptr<TerminalSession> open(int in_fd, int out_fd, std::string& why_not);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Puts the terminal back as it was found, if it is held, and ends curses; then sends
  // `epilogue` to the terminal as the shell has it. Safe to call more than once.
  void restore(std::string_view epilogue = {});
  // curses runs: restore() has not been called.
  bool live() const { return live_; }
  // What is drawn reaches the terminal.
  bool held() const { return undo_.held(); }

  int in_fd() const { return in_fd_; }
  const WakePipe& wake() const { return wake_; }
  // Whether typed text and the cells are UTF-8; without a UTF-8 locale, ASCII only.
  bool utf8() const { return utf8_; }
  // Whether the terminal shows a title, so that setting one is worth it.
  bool shows_title() const { return shows_title_; }
  // Whether the game's screen goes with the alternate screen at the end.
  bool has_alternate_screen() const { return alternate_screen_; }

  // Bytes for the terminal, after what curses has drawn so far; flush() sends them.
  void send(std::string_view bytes);
  // Sends what curses has drawn and send() was given, while the terminal is held, and
  // drops it otherwise.
  TerminalWriter::Outcome flush(TerminalWriter::Wait how);
  // Tells curses the terminal's size as it is now; see the definition.
  void fit_size(bool margins_unknown = false);

  // SIGTSTP: gives the terminal back, stops as SIGTSTP does, and once continued takes
  // the terminal again if the process is in the foreground.
  void suspend();
  // SIGCONT: the process was stopped from outside, or moved to the foreground or the
  // background. In the foreground the terminal is held again, its modes put back and
  // everything drawn anew; in the background nothing is sent to it.
  void continued();

 private:
  struct Size {
    int rows = 0;
    int cols = 0;
  };

  TerminalSession(int in_fd, int out_fd);
  // The terminal's size as curses is told of it; 0x0 when the terminal says it has none.
  Size size_for_curses() const;
  bool start(std::string& why_not);
  void push_changes();
  void take();
  void set_margins(int rows);
  void restore_margins();
  TerminalWriter::Wait ending_wait() const;

  int in_fd_;
  int out_fd_;
  WakePipe wake_;
  SignalHandlers handlers_;
  TerminalWriter writer_;
  CursesOutput curses_out_;
  // curses reads a descriptor of its own, so that closing its file leaves the game's
  // standard input open.
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, FileCloser> in_;
  struct screen* screen_ = nullptr;
  UndoList undo_;
  FoundModes found_;
  bool live_ = false;
  // Output was given up since the terminal was taken: curses' idea of it may be wrong.
  bool output_dropped_ = false;
  bool utf8_ = false;
  bool shows_title_ = false;
  bool alternate_screen_ = false;
};

}  // namespace console::terminal
