// The console on a full-screen terminal, drawn through curses.
//
// Terminal features relied on:
// - a terminal description curses can load, with cursor addressing; curses makes every
//   move and every change of a cell;
// - UTF-8, for the cells' Windows-1252 characters (ù ò è £ among them);
// - the alternate screen (smcup/rmcup) where the description has one, so that the
//   shell's screen comes back at exit;
// - cursor visibility (civis/cnorm), keypad transmit mode (smkx/rmkx) and the
//   description's key strings, plus the VT100 application keypad codes (SS3 p..y and
//   M), which keypad mode makes the numeric keypad send;
// - the window size from TIOCGWINSZ, and SIGWINCH when it changes;
// - the bell, through beep();
// - xterm's OSC 2 for the title, and xterm's title stack (CSI 22;0 t, CSI 23;0 t) to
//   give the earlier title back; only where the description says the terminal has a
//   title (XT or tsl) or the terminal is screen-like (tmux, GNU screen).

// The game's own names (clear, write) are no macros here.
#define NCURSES_NOMACROS
#include <curses.h>
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "backend.hpp"
#include "cp1252.hpp"
#include "line_editor.hpp"
#include "screen.hpp"
#include "terminal_keys.hpp"
#include "terminal_title.hpp"

namespace console {
namespace {

using terminal_keys::Key;

// Long enough for the bytes of one escape sequence to arrive together even over a slow
// link, short enough that a lone Escape in the inactive state closes it at once.
constexpr int kEscapeDelayMs = 100;

// The largest terminal curses is told of. curses keeps whole copies of the terminal, of
// some 85 bytes a cell, and counts rows and columns in a short: a window of 10000x10000
// cells would take gigabytes, and one of more than 32767 rows or columns makes
// resizeterm() crash. A terminal larger than the screen shows it at its top left and
// nothing else, so curses misses nothing it would draw; only the scroll margins must
// then say where curses' rows end (see fit_size()).
constexpr int kMaxCursesRows = 256;
constexpr int kMaxCursesCols = 512;

// Shown below the screen, where the terminal has room, once the game is over.
constexpr std::string_view kInactiveHint = "Premere INVIO, Esc o q per chiudere";

constexpr std::string_view kPushTitle = "\x1b[22;0t";
constexpr std::string_view kPopTitle = "\x1b[23;0t";

// ---------------------------------------------------------------------------------
// What the signal handlers may touch. They only record what happened and wake the
// read loop through a pipe; the loop acts on it.

volatile sig_atomic_t g_hang_up = 0;  // SIGHUP, SIGTERM
volatile sig_atomic_t g_interrupt = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_wake_fd = -1;

// The terminal put back with write() and tcsetattr() alone, for a signal that ends the
// process while curses is in charge: nothing else is safe there.
struct Emergency {
  volatile sig_atomic_t armed = 0;
  std::array<char, 512> reset{};
  std::size_t reset_len = 0;
  int out_fd = -1;
  int in_fd = -1;
  bool in_tty = false;
  bool out_tty = false;
  termios in_modes{};
  termios out_modes{};
};
Emergency g_emergency;

void wake_read_loop() {
  const int saved = errno;
  const int fd = g_wake_fd;
  if (fd >= 0) {
    const char byte = 0;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
  }
  errno = saved;
}

void on_hang_up(int) {
  g_hang_up = 1;
  wake_read_loop();
}

void on_interrupt(int) {
  g_interrupt = 1;
  wake_read_loop();
}

void on_resize(int) {
  g_resized = 1;
  wake_read_loop();
}

void restore_in_emergency() {
  if (!g_emergency.armed) return;
  g_emergency.armed = 0;
  const char* p = g_emergency.reset.data();
  std::size_t left = g_emergency.reset_len;
  while (left > 0) {
    ssize_t n = ::write(g_emergency.out_fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (g_emergency.in_tty) tcsetattr(g_emergency.in_fd, TCSANOW, &g_emergency.in_modes);
  if (g_emergency.out_tty) tcsetattr(g_emergency.out_fd, TCSANOW, &g_emergency.out_modes);
}

void on_fatal(int sig) {
  restore_in_emergency();
  // SA_RESETHAND has put the default action back: the signal ends the process as it
  // would have without us, core dump and exit status included.
  raise(sig);
}

void handle(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

// curses installs handlers of its own for SIGINT, SIGTERM and SIGWINCH that would end
// the program with status 1 or resize behind the screen model's back, so these go in
// after it has started. SIGHUP and SIGTERM mean the console has gone away.
void install_signal_handlers() {
  handle(SIGHUP, on_hang_up, SA_RESTART);
  handle(SIGTERM, on_hang_up, SA_RESTART);
  handle(SIGINT, on_interrupt, SA_RESTART);
  handle(SIGWINCH, on_resize, SA_RESTART);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGSYS, SIGXCPU,
                  SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF}) {
    handle(sig, on_fatal, SA_RESETHAND | SA_NODEFER);
  }
}

// ---------------------------------------------------------------------------------

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A terminal that has gone away: the next read finds out and ends the game.
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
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

// A capability string without its padding ("$<5>"), which only tputs understands.
std::string capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  std::string out;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

bool terminal_has_title() {
  if (tigetflag("XT") > 0) return true;
  if (!capability("tsl").empty()) return true;
  const char* name = termname();
  return name != nullptr &&
         (std::strncmp(name, "tmux", 4) == 0 || std::strncmp(name, "screen", 6) == 0);
}

struct Event {
  enum class Kind { key, hang_up, interrupt };
  Kind kind = Kind::key;
  Key key{};
};

class TerminalBackend;
TerminalBackend* g_active = nullptr;

class TerminalBackend final : public Backend, private Output, private LineSource {
 public:
  TerminalBackend(SCREEN* screen, FILE* in, FILE* out, const int wake[2], const std::string& title)
      : screen_(screen),
        in_(in),
        out_(out),
        in_fd_(fileno(in)),
        out_fd_(fileno(out)),
        wake_read_(wake[0]),
        wake_write_(wake[1]),
        title_(terminal_title::sanitize(title)) {
    g_wake_fd = wake_write_;
  }

  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  ~TerminalBackend() override {
    restore();
    if (hint_ != nullptr) delwin(hint_);
    if (pad_ != nullptr) delwin(pad_);
    delscreen(screen_);
    std::fclose(in_);
    std::fclose(out_);
    g_wake_fd = -1;
    ::close(wake_read_);
    ::close(wake_write_);
    if (g_active == this) g_active = nullptr;
  }

  // Everything that needs curses running. False when the terminal cannot be driven
  // after all; the destructor then puts it back.
  bool start(const termios& in_modes, bool in_tty, const termios& out_modes, bool out_tty,
             bool utf8) {
    in_modes_ = in_modes;
    in_tty_ = in_tty;
    out_modes_ = out_modes;
    out_tty_ = out_tty;
    live_ = true;
    g_active = this;

    raw();
    noecho();
    nonl();
    // Every update runs to its end: keys wait in the terminal until a read takes them,
    // so there is nothing to gain from breaking an update off to look for them.
    typeahead(-1);
    set_escdelay(kEscapeDelayMs);
    pad_ = newpad(Screen::kRows, Screen::kCols);
    hint_ = newpad(1, static_cast<int>(kInactiveHint.size()));
    if (pad_ == nullptr || hint_ == nullptr) return false;
    // Keys are read from the pad: a read from stdscr would refresh stdscr over it.
    keypad(pad_, TRUE);
    nodelay(pad_, TRUE);
    // Keypad mode turns the numeric keypad to application mode too; its keys must still
    // type their digits, under whatever names the description gives them.
    for (const terminal_keys::KeypadKey& k : terminal_keys::kKeypadKeys) {
      const int code = key_defined(std::string(k.sequence).c_str());
      if (code > 0) decoder_.name_keypad_key(static_cast<std::uint32_t>(code), k.character);
    }
    mvwaddnstr(hint_, 0, 0, kInactiveHint.data(), static_cast<int>(kInactiveHint.size()));
    make_glyphs(utf8);
    utf8_ = utf8;
    curs_set(0);

    show_title_ = terminal_has_title();
    const std::string smcup = capability("smcup");
    push_title_ = show_title_ && smcup.find("\x1b[22;") == std::string::npos;
    if (push_title_) write_all(out_fd_, kPushTitle);
    arm_emergency();
    install_signal_handlers();

    // curses has set the margins to the rows it started with, which are not the
    // terminal's when it started at its description's size.
    winsize ws{};
    fit_size(ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_row != LINES);
    model_.set_view_size(LINES, COLS);
    return true;
  }

  Output& output() override { return *this; }
  LineSource& input() override { return *this; }

  int finish(Ending how) override {
    if (how != Ending::hung_up && live_ && !gone_ && !g_hang_up) stay_inactive();
    restore();
    return exit_status(how);
  }

  // Puts the terminal back as it was found. Safe to call more than once.
  void restore() {
    if (!live_) return;
    live_ = false;
    // Margins kept to curses' rows go back to the whole terminal, before endwin(), so
    // that rmcup puts back the cursor that this sends home.
    winsize ws{};
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > LINES) set_margins(ws.ws_row);
    endwin();
    if (push_title_) write_all(out_fd_, kPopTitle);
    if (in_tty_) tcsetattr(in_fd_, TCSADRAIN, &in_modes_);
    if (out_tty_) tcsetattr(out_fd_, TCSADRAIN, &out_modes_);
    g_emergency.armed = 0;
  }

 private:
  // Output

  void write(std::string_view bytes) override {
    if (g_hang_up || gone_) throw SessionEnded(Ending::hung_up);
    model_.write(bytes);
    draw();
  }

  void clear() override {
    if (g_hang_up || gone_) throw SessionEnded(Ending::hung_up);
    model_.clear();
    draw();
  }

  // LineSource

  Line read_line() override {
    if (g_hang_up || gone_) throw SessionEnded(Ending::hung_up);
    // Everything is on the terminal, with the view on the cursor, before the wait.
    model_.follow_cursor();
    cursor_shown_ = true;
    draw();
    struct HideCursor {
      TerminalBackend& self;
      ~HideCursor() { self.hide_cursor(); }
    } hide{*this};

    for (;;) {
      const Event event = next_event();
      if (event.kind != Event::Kind::key) {
        editor_.take_line();
        throw SessionEnded(event.kind == Event::Kind::hang_up ? Ending::hung_up
                                                              : Ending::break_key);
      }
      const auto code = terminal_keys::editor_code(event.key);
      if (!code) continue;
      const LineEditor::Step step = editor_.feed(*code);
      if (!step.echo.empty()) {
        model_.write(step.echo);
        draw();
      }
      switch (step.outcome) {
        case LineEditor::Outcome::editing:
          break;
        case LineEditor::Outcome::line_ended:
          return Line{editor_.take_line(), false};
        case LineEditor::Outcome::input_ended:
          return Line{editor_.take_line(), true};
        case LineEditor::Outcome::break_requested:
          throw SessionEnded(Ending::break_key);
      }
    }
  }

  // The screen stays as the game left it, under the inactive title, until a closing
  // key, a signal or the terminal going away.
  void stay_inactive() {
    // Whatever was typed while the game could not take it was not meant for this state,
    // and neither was an interrupt. Dropped before the title changes, so that every key
    // pressed once the player can see the inactive title counts.
    flushinp();
    pending_.clear();
    text_.reset();
    decoder_.reset();
    g_interrupt = 0;
    inactive_ = true;
    draw();
    write_all(out_fd_, terminal_title::set_sequence(terminal_title::inactive(title_)));
    for (;;) {
      const Event event = next_event();
      if (event.kind != Event::Kind::key || terminal_keys::closes_inactive(event.key)) return;
    }
  }

  // The next key, or the reason no key will come. Keys stay in the terminal until a
  // read asks for them, so none is lost while the game is busy.
  Event next_event() {
    for (;;) {
      if (g_hang_up) return Event{Event::Kind::hang_up};
      if (g_interrupt) {
        g_interrupt = 0;
        return Event{Event::Kind::interrupt};
      }
      if (g_resized) {
        g_resized = 0;
        take_new_size();
      }
      if (!pending_.empty()) {
        const Key key = pending_.front();
        pending_.pop_front();
        if (key.kind == Key::Kind::resize) {
          follow_size();
          continue;
        }
        return Event{Event::Kind::key, key};
      }
      // Bytes are put together into characters here, not by wget_wch(), which drops
      // every byte already there after one that is no UTF-8, Enter among them.
      const int rc = wgetch(pad_);
      if (rc != ERR) {
        const bool named = rc > 0xFF;
        std::optional<char32_t> c;
        if (named) {
          text_.reset();
          c = static_cast<char32_t>(rc);
        } else if (utf8_) {
          c = text_.feed(static_cast<unsigned char>(rc));
        } else if (rc < 0x80) {
          c = static_cast<char32_t>(rc);
        }
        if (c) {
          for (const Key& key : decoder_.feed(named, *c)) pending_.push_back(key);
        }
        continue;
      }
      const auto last = decoder_.idle();
      if (!last.empty()) {
        pending_.insert(pending_.end(), last.begin(), last.end());
        continue;
      }
      if (!wait_for_input()) return Event{Event::Kind::hang_up};
    }
  }

  // Sleeps until the terminal has something to read or a signal has come. False when
  // the terminal has gone away: a hang-up, or input that is readable but empty.
  bool wait_for_input() {
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR || errno == EAGAIN) return true;
      gone_ = true;
      return false;
    }
    if (fds[1].revents & POLLIN) {
      char drain[64];
      while (::read(wake_read_, drain, sizeof drain) > 0) {
      }
    }
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      gone_ = true;
      return false;
    }
    if (fds[0].revents & POLLIN) {
      int queued = 0;
      if (ioctl(in_fd_, FIONREAD, &queued) == 0 && queued == 0) {
        gone_ = true;
        return false;
      }
    }
    return true;
  }

  // After SIGWINCH: curses learns the size from the terminal, then the view follows.
  void take_new_size() {
    fit_size();
    follow_size();
  }

  // Tells curses the terminal's size, at most kMaxCursesRows x kMaxCursesCols. A size
  // of 0 says nothing: curses keeps the one it has. curses scrolls its rows (CSI S,
  // line feeds on its last row) on the understanding that the scroll margins hold them
  // all and only them: a terminal with more rows than curses is told of, whose margins
  // hold all its own rows after a resize, gets margins that say so, and so do
  // `margins_unknown` ones.
  void fit_size(bool margins_unknown = false) {
    winsize ws{};
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return;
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
  void set_margins(int rows) {
    const std::string csr = capability("csr");
    const char* margins = csr.empty() ? nullptr : tiparm(csr.c_str(), 0, rows - 1);
    if (margins == nullptr) return;
    write_all(out_fd_, margins);
    clearok(curscr, TRUE);
  }

  void follow_size() {
    model_.set_view_size(LINES, COLS);
    touchwin(stdscr);
    touchwin(pad_);
    touchwin(hint_);
    draw();
  }

  // The text cursor shows only while a read waits; draw() shows it.
  void hide_cursor() {
    if (!cursor_shown_) return;
    cursor_shown_ = false;
    if (live_) curs_set(0);
  }

  // The model, copied to the terminal in one update; curses sends only what changed.
  void draw() {
    if (!live_) return;
    // Only the rows that changed since the last draw go into the pad, so that an echo
    // costs curses one row, not the whole screen.
    for (int r = 0; r < Screen::kRows; ++r) {
      bool same = drawn_valid_;
      for (int c = 0; same && c < Screen::kCols; ++c) same = drawn_[r][c] == model_.cell(r, c);
      if (same) continue;
      std::array<cchar_t, Screen::kCols> row;
      for (int c = 0; c < Screen::kCols; ++c) {
        drawn_[r][c] = model_.cell(r, c);
        row[c] = glyphs_[drawn_[r][c]];
      }
      mvwadd_wchnstr(pad_, r, 0, row.data(), Screen::kCols);
    }
    drawn_valid_ = true;
    const Screen::Position cursor = model_.cursor();
    wmove(pad_, cursor.row, cursor.col);

    // stdscr stays blank: it is what a larger terminal shows around the screen.
    wnoutrefresh(stdscr);
    if (inactive_ && LINES > Screen::kRows) {
      const int width = std::min(COLS, static_cast<int>(kInactiveHint.size()));
      pnoutrefresh(hint_, 0, 0, Screen::kRows, 0, Screen::kRows, width - 1);
    }
    // Last, so that the terminal's cursor is the pad's. The rectangle must lie on the
    // terminal, however small it has become.
    const int rows = std::min(LINES, Screen::kRows);
    const int cols = std::min(COLS, Screen::kCols);
    if (rows > 0 && cols > 0) {
      const Screen::Position origin = model_.view_origin();
      pnoutrefresh(pad_, origin.row, origin.col, 0, 0, rows - 1, cols - 1);
    }
    doupdate();
    if (cursor_shown_) curs_set(1);
    for (int bells = model_.take_bells(); bells > 0; --bells) beep();
    if (show_title_ && !title_written_) {
      title_written_ = true;
      write_all(out_fd_, terminal_title::set_sequence(title_));
    }
  }

  // What each byte looks like in a cell. Nothing reaches the terminal as a control
  // character: the controls and the bytes Windows-1252 leaves undefined get a stand-in.
  void make_glyphs(bool utf8) {
    const char32_t stand_in = utf8 ? U'\uFFFD' : U'?';
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<unsigned char>(b);
      char32_t u = stand_in;
      if (byte == 0xFF) {
        u = U' ';
      } else if (byte >= 32 && byte != 127) {
        u = cp1252::to_unicode(byte).value_or(stand_in);
      }
      if (u >= 0x80 && (!utf8 || wcwidth(static_cast<wchar_t>(u)) != 1)) u = stand_in;
      const wchar_t text[2] = {static_cast<wchar_t>(u), L'\0'};
      setcchar(&glyphs_[b], text, A_NORMAL, 0, nullptr);
    }
  }

  void arm_emergency() {
    std::string reset =
        capability("sgr0") + capability("cnorm") + capability("rmkx") + capability("rmcup");
    if (push_title_) reset += kPopTitle;
    const std::size_t len = std::min(reset.size(), g_emergency.reset.size());
    std::memcpy(g_emergency.reset.data(), reset.data(), len);
    g_emergency.reset_len = len;
    g_emergency.in_fd = in_fd_;
    g_emergency.out_fd = out_fd_;
    g_emergency.in_tty = in_tty_;
    g_emergency.out_tty = out_tty_;
    g_emergency.in_modes = in_modes_;
    g_emergency.out_modes = out_modes_;
    g_emergency.armed = 1;
  }

  SCREEN* screen_;
  FILE* in_;
  FILE* out_;
  int in_fd_;
  int out_fd_;
  int wake_read_;
  int wake_write_;
  std::string title_;

  termios in_modes_{};
  termios out_modes_{};
  bool in_tty_ = false;
  bool out_tty_ = false;

  WINDOW* pad_ = nullptr;
  WINDOW* hint_ = nullptr;
  std::array<cchar_t, 256> glyphs_{};

  Screen model_;
  // The cells as last put into the pad.
  std::array<std::array<unsigned char, Screen::kCols>, Screen::kRows> drawn_{};
  bool drawn_valid_ = false;
  LineEditor editor_;
  terminal_keys::Utf8Decoder text_;
  terminal_keys::Decoder decoder_;
  std::deque<Key> pending_;

  bool live_ = false;
  bool gone_ = false;
  bool inactive_ = false;
  bool cursor_shown_ = false;
  bool show_title_ = false;
  bool push_title_ = false;
  bool title_written_ = false;
  // Typed text comes as UTF-8; without a UTF-8 locale only ASCII is taken.
  bool utf8_ = false;
};

void restore_at_exit() {
  if (g_active != nullptr) g_active->restore();
}

int duplicate(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 0); }

bool make_wake_pipe(int fds[2]) {
  if (pipe(fds) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    fcntl(fds[i], F_SETFL, fcntl(fds[i], F_GETFL) | O_NONBLOCK);
    fcntl(fds[i], F_SETFD, FD_CLOEXEC);
  }
  return true;
}

}  // namespace

std::unique_ptr<Backend> open_terminal_backend(int in_fd, int out_fd, const std::string& title) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return nullptr;
  // One terminal per process: the signal handlers serve one.
  if (g_active != nullptr) return nullptr;

  termios in_modes{};
  termios out_modes{};
  const bool in_tty = tcgetattr(in_fd, &in_modes) == 0;
  const bool out_tty = tcgetattr(out_fd, &out_modes) == 0;
  if (!in_tty) return nullptr;
  const bool utf8 = use_utf8_locale();

  int wake[2];
  if (!make_wake_pipe(wake)) return nullptr;
  // curses gets descriptors of its own, so that closing its files leaves the game's
  // standard input and output open.
  const int in_copy = duplicate(in_fd);
  const int out_copy = duplicate(out_fd);
  FILE* in = in_copy >= 0 ? fdopen(in_copy, "r") : nullptr;
  FILE* out = out_copy >= 0 ? fdopen(out_copy, "w") : nullptr;
  SCREEN* screen = nullptr;
  if (in != nullptr && out != nullptr) {
    // The size comes from the terminal itself, never from LINES or COLUMNS. A terminal
    // larger than curses is ever told of starts curses at the size of its description
    // instead, so that curses never holds a copy of it; start() then gives curses the
    // largest size it takes.
    winsize ws{};
    const bool oversized = ioctl(out_fd, TIOCGWINSZ, &ws) == 0 &&
                           (ws.ws_row > kMaxCursesRows || ws.ws_col > kMaxCursesCols);
    use_env(FALSE);
    use_tioctl(oversized ? FALSE : TRUE);
    screen = newterm(nullptr, out, in);
  }
  if (screen == nullptr) {
    if (in != nullptr)
      std::fclose(in);
    else if (in_copy >= 0)
      ::close(in_copy);
    if (out != nullptr)
      std::fclose(out);
    else if (out_copy >= 0)
      ::close(out_copy);
    ::close(wake[0]);
    ::close(wake[1]);
    return nullptr;
  }

  auto backend = std::make_unique<TerminalBackend>(screen, in, out, wake, title);
  if (!backend->start(in_modes, in_tty, out_modes, out_tty, utf8)) return nullptr;
  static const bool at_exit_registered = std::atexit(restore_at_exit) == 0;
  (void)at_exit_registered;
  return backend;
}

}  // namespace console
