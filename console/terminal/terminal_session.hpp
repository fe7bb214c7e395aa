#pragma once

#include <termios.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "signals.hpp"
#include "undo_list.hpp"

struct screen;

namespace console::terminal {

// The terminal taken over for the game: the signal handlers, curses from newterm() to
// endwin(), the terminal's modes, its scroll margins and its title stack. Every change
// goes on one undo list, so that each way out puts back the same things in the same
// order. One session at a time per process: the signal handlers serve one.
class TerminalSession {
 public:
  // Null, with the cause in `why_not`, when the terminal cannot be driven; whatever was
  // changed by then has been put back.
  static std::unique_ptr<TerminalSession> open(int in_fd, int out_fd, std::string& why_not);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Puts the terminal back as it was found. Safe to call more than once.
  void restore();
  bool live() const { return live_; }

  int in_fd() const { return in_fd_; }
  int out_fd() const { return out_fd_; }
  const WakePipe& wake() const { return wake_; }
  // Whether typed text and the cells are UTF-8; without a UTF-8 locale, ASCII only.
  bool utf8() const { return utf8_; }
  // Whether the terminal shows a title, so that setting one is worth it.
  bool shows_title() const { return shows_title_; }

  // Bytes straight to the terminal, outside curses.
  void send(std::string_view bytes) const;
  // Tells curses the terminal's size as it is now; see the definition.
  void fit_size(bool margins_unknown = false);

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  using File = std::unique_ptr<std::FILE, FileCloser>;

  TerminalSession(int in_fd, int out_fd);
  bool start(std::string& why_not);
  void set_margins(int rows);

  int in_fd_;
  int out_fd_;
  WakePipe wake_;
  SignalHandlers handlers_;
  // curses reads and writes descriptors of its own, so that closing its files leaves
  // the game's standard input and output open.
  File in_;
  File out_;
  struct screen* screen_ = nullptr;
  UndoList undo_;
  bool live_ = false;
  bool utf8_ = false;
  bool shows_title_ = false;
};

}  // namespace console::terminal
