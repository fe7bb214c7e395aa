#include "terminal_session.hpp"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "capabilities.hpp"
#include "curses.hpp"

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

TerminalSession* g_active = nullptr;

void restore_at_exit() {
  if (g_active != nullptr) g_active->restore();
}

bool names_utf8(const char* codeset) {
  return codeset != nullptr &&
         (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
}

// curses draws wide characters in the encoding of the locale; the cells need UTF-8.
bool use_utf8_locale() {
  std::setlocale(LC_ALL, "");
  if (names_utf8(nl_langinfo(CODESET))) return true;
  return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && names_utf8(nl_langinfo(CODESET));
}

std::string system_error(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A terminal that has gone away: the next read finds out and ends the game.
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool window_size(int fd, winsize& ws) { return ioctl(fd, TIOCGWINSZ, &ws) == 0; }

}  // namespace

TerminalSession::TerminalSession(int in_fd, int out_fd)
    : in_fd_(in_fd), out_fd_(out_fd), handlers_(wake_), undo_(out_fd) {}

TerminalSession::~TerminalSession() {
  restore();
  if (screen_ != nullptr) delscreen(screen_);
  if (g_active == this) g_active = nullptr;
}

std::unique_ptr<TerminalSession> TerminalSession::open(int in_fd, int out_fd,
                                                       std::string& why_not) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    why_not = "TERM is not set";
    return nullptr;
  }
  if (std::strcmp(term, "dumb") == 0) {
    why_not = "TERM=dumb cannot place the cursor";
    return nullptr;
  }
  if (g_active != nullptr) {
    why_not = "a terminal is already in use";
    return nullptr;
  }
  termios probe{};
  if (tcgetattr(in_fd, &probe) != 0) {
    why_not = "standard input is not a terminal";
    return nullptr;
  }
  std::unique_ptr<TerminalSession> session(new TerminalSession(in_fd, out_fd));
  if (!session->start(why_not)) return nullptr;
  static const bool at_exit_registered = std::atexit(restore_at_exit) == 0;
  (void)at_exit_registered;
  return session;
}

bool TerminalSession::start(std::string& why_not) {
  g_active = this;
  if (!wake_.ok()) {
    why_not = system_error("cannot make a pipe");
    return false;
  }
  termios in_modes{};
  termios out_modes{};
  if (tcgetattr(in_fd_, &in_modes) == 0) undo_.push_modes(in_fd_, in_modes);
  if (tcgetattr(out_fd_, &out_modes) == 0) undo_.push_modes(out_fd_, out_modes);
  utf8_ = use_utf8_locale();

  const auto open_copy = [](int fd, const char* mode) {
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return File();
    File file(fdopen(copy, mode));
    if (!file) ::close(copy);
    return file;
  };
  in_ = open_copy(in_fd_, "r");
  out_ = open_copy(out_fd_, "w");
  if (!in_ || !out_) {
    why_not = system_error("cannot open the terminal");
    return false;
  }
  // The size comes from the terminal itself, never from LINES or COLUMNS. A terminal
  // larger than curses is ever told of starts curses at the size of its description
  // instead, so that curses never holds a copy of it; fit_size() then gives curses the
  // largest size it takes.
  winsize ws{};
  const bool oversized =
      window_size(out_fd_, ws) && (ws.ws_row > kMaxCursesRows || ws.ws_col > kMaxCursesCols);
  use_env(FALSE);
  use_tioctl(oversized ? FALSE : TRUE);
  screen_ = newterm(nullptr, out_.get(), in_.get());
  if (screen_ == nullptr) {
    why_not = std::string("TERM=") + std::getenv("TERM") +
              " names no terminal description that can be loaded";
    return false;
  }
  live_ = true;
  undo_.push(
      [this] {
        live_ = false;
        endwin();
      },
      capability("sgr0") + capability("cnorm") + capability("rmkx") + capability("rmcup"));

  raw();
  noecho();
  nonl();
  // Every update runs to its end: keys wait in the terminal until a read takes them,
  // so there is nothing to gain from breaking an update off to look for them.
  typeahead(-1);
  curs_set(0);

  shows_title_ = has_title();
  // An alternate screen that saves the title itself needs no push of ours.
  if (shows_title_ && capability("smcup").find("\x1b[22;") == std::string::npos) {
    send(kPushTitle);
    undo_.push([this] { send(kPopTitle); }, std::string(kPopTitle));
  }

  // curses has set the margins to the rows it started with, which are not the
  // terminal's when it started at its description's size.
  fit_size(window_size(out_fd_, ws) && ws.ws_row > 0 && ws.ws_row != LINES);
  // Margins kept to curses' rows go back to the whole terminal, before endwin(), so
  // that rmcup puts back the cursor that this sends home.
  undo_.push([this] {
    winsize now{};
    if (window_size(out_fd_, now) && now.ws_row > LINES) set_margins(now.ws_row);
  });
  return true;
}

void TerminalSession::restore() { undo_.run(); }

void TerminalSession::send(std::string_view bytes) const { write_all(out_fd_, bytes); }

// Tells curses the terminal's size, at most kMaxCursesRows x kMaxCursesCols. A size of
// 0 says nothing: curses keeps the one it has. curses scrolls its rows (CSI S, line
// feeds on its last row) on the understanding that the scroll margins hold them all and
// only them: a terminal with more rows than curses is told of, whose margins hold all
// its own rows after a resize, gets margins that say so, and so do `margins_unknown`
// ones.
void TerminalSession::fit_size(bool margins_unknown) {
  winsize ws{};
  if (!window_size(out_fd_, ws) || ws.ws_row == 0 || ws.ws_col == 0) return;
  const int rows = std::min(static_cast<int>(ws.ws_row), kMaxCursesRows);
  const int cols = std::min(static_cast<int>(ws.ws_col), kMaxCursesCols);
  if (rows != LINES || cols != COLS) resizeterm(rows, cols);
  // Before the first update curses still holds the margins it starts with, unsent.
  if (margins_unknown) doupdate();
  if (margins_unknown || ws.ws_row > rows) set_margins(rows);
}

// Scroll margins over the top `rows` rows. Sent straight to the terminal: curses has
// sent all it had at the end of its last update. They put the cursor home behind
// curses' back, so the next update redraws everything.
void TerminalSession::set_margins(int rows) {
  const std::string csr = capability("csr");
  const char* margins = csr.empty() ? nullptr : tiparm(csr.c_str(), 0, rows - 1);
  if (margins == nullptr) return;
  send(margins);
  clearok(curscr, TRUE);
}

}  // namespace console::terminal
