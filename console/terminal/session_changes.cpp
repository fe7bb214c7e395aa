#include <sys/ioctl.h>

#include <algorithm>

#include "capabilities.hpp"
#include "curses.hpp"
#include "input_modes.hpp"
#include "terminal_modes.hpp"
#include "terminal_session.hpp"

// What a session changes on the terminal, and how each change is put back.
namespace console::terminal {
namespace {

// The largest terminal curses is told of. curses keeps whole copies of the terminal, of
// some 85 bytes a cell, and counts rows and columns in a short: a window of 10000x10000
// cells would take gigabytes, and one of more than 32767 rows or columns makes
// resizeterm() crash. A terminal larger than the screen shows it at its top left and
// nothing else, so curses misses nothing it would draw; only the scroll margins must
// then say where curses' rows end (see fit_size()).
constexpr int kMaxCursesRows = 256;
constexpr int kMaxCursesCols = 512;

constexpr std::string_view kPushTitle = "\x1b[22;0t";
constexpr std::string_view kPopTitle = "\x1b[23;0t";

bool window_size(int fd, winsize& ws) { return ioctl(fd, TIOCGWINSZ, &ws) == 0; }

}  // namespace

// The changes to the terminal, in the order they are made; they are undone in reverse.
void TerminalSession::push_changes() {
  const auto program = [this] { set_modes(found_, true); };
  undo_.push({.make = program,
              .undo =
                  [this] {
                    // Everything undone before the modes has reached the terminal first.
                    flush(ending_wait());
                    set_modes(found_, false);
                  },
              .reassert = program,
              .emergency_modes = [this] { return found_; }});
  // curses starts (or starts again) as after endwin(): the alternate screen, the cursor
  // as it was, everything drawn anew.
  const auto resume = [this] {
    endwin();
    curses_out_.note_written();
    curses_out_.take();
    doupdate();
    curses_out_.note_written();
  };
  undo_.push({.make = resume,
              .undo =
                  [this] {
                    endwin();
                    curses_out_.note_written();
                    // endwin() sends only what curses believes is not yet so; after
                    // output given up, the terminal may not have what curses believes.
                    if (output_dropped_) send(capability("sgr0") + capability("cnorm"));
                  },
              .reassert = resume,
              .emergency_bytes = capability("sgr0") + capability("cnorm") + capability("rmkx") +
                                 capability("rmcup")});
  // An alternate screen that saves the title itself needs no push of ours.
  if (shows_title_ && capability("smcup").find("\x1b[22;") == std::string::npos) {
    undo_.push({.make = [this] { send(kPushTitle); },
                .undo = [this] { send(kPopTitle); },
                .emergency_bytes = std::string(kPopTitle)});
  }
  if (speaks_ecma48()) {
    undo_.push({.make = [this] { send(input_modes::kTurnOff); },
                .undo = [this] { send(input_modes::kPutBack); },
                .reassert = [this] { send(input_modes::kTurnOffAgain); },
                .emergency_bytes = std::string(input_modes::kPutBack)});
  }
  // curses has set the margins to the rows it started with, which are not the
  // terminal's when it started at its description's size. Margins kept to curses' rows
  // go back to the whole terminal before endwin(), so that rmcup puts back the cursor
  // that this sends home.
  const auto fit = [this] {
    winsize ws{};
    fit_size(window_size(out_fd_, ws) && ws.ws_row > 0 && ws.ws_row != LINES);
  };
  undo_.push({.make = fit,
              .undo = [this] { restore_margins(); },
              .reassert = fit,
              .emergency_bytes = whole_screen_margins()});
}

// Tells curses the terminal's size, at most kMaxCursesRows x kMaxCursesCols. A size of
// 0 says nothing: curses keeps the one it has. curses scrolls its rows (CSI S, line
// feeds on its last row) on the understanding that the scroll margins hold them all and
// only them: a terminal with more rows than curses is told of, whose margins hold all
// its own rows after a resize, gets margins that say so, and so do `margins_unknown`
// ones.
TerminalSession::Size TerminalSession::size_for_curses() const {
  winsize ws{};
  if (!window_size(out_fd_, ws) || ws.ws_row == 0 || ws.ws_col == 0) return {};
  return {std::min(static_cast<int>(ws.ws_row), kMaxCursesRows),
          std::min(static_cast<int>(ws.ws_col), kMaxCursesCols)};
}

void TerminalSession::fit_size(bool margins_unknown) {
  const Size size = size_for_curses();
  if (size.rows == 0) return;
  if (size.rows != LINES || size.cols != COLS) resizeterm(size.rows, size.cols);
  // Before the first update curses still holds the margins it starts with, unsent.
  if (margins_unknown) doupdate();
  curses_out_.note_written();
  winsize ws{};
  if (margins_unknown || (window_size(out_fd_, ws) && ws.ws_row > size.rows)) {
    set_margins(size.rows);
  }
}

// Scroll margins over the top `rows` rows, sent after all curses has drawn. They put
// the cursor home behind curses' back, so the next update redraws everything. The
// description's csr has been checked to take numbers only.
void TerminalSession::set_margins(int rows) {
  const std::string csr = capability("csr");
  const char* margins = csr.empty() ? nullptr : tiparm(csr.c_str(), 0, rows - 1);
  if (margins == nullptr) return;
  send(margins);
  clearok(curscr, TRUE);
}

// Margins over the whole terminal again, where curses may have kept them to fewer rows:
// those it was told of, or those of its description when the terminal says it has no
// size at all.
void TerminalSession::restore_margins() {
  winsize now{};
  if (!window_size(out_fd_, now)) return;
  if (now.ws_row > LINES) {
    set_margins(now.ws_row);
  } else if (now.ws_row == 0) {
    send(whole_screen_margins());
  }
}

}  // namespace console::terminal
