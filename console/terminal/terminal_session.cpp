#include "terminal_session.hpp"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "capabilities.hpp"
#include "curses.hpp"
#include "terminal_modes.hpp"

namespace console::terminal {
namespace {

TerminalSession* g_active = nullptr;

void restore_at_exit() {
  if (g_active != nullptr) g_active->restore();
}

bool names_utf8(const char* codeset) {
  return codeset != nullptr &&
         (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
}

// curses draws wide characters in the encoding of the locale; the cells need UTF-8.
// Only the character type is taken from the environment: nothing else the terminal
// does depends on the locale, and each category taken costs files to read at start-up.
bool use_utf8_locale() {
  std::setlocale(LC_CTYPE, "");
  if (names_utf8(nl_langinfo(CODESET))) return true;
  return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && names_utf8(nl_langinfo(CODESET));
}

// An environment variable set for as long as this lives, then put back as it was.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string system_error(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

TerminalSession::TerminalSession(int in_fd, int out_fd)
    : in_fd_(in_fd),
      out_fd_(out_fd),
      handlers_(wake_),
      writer_(out_fd, wake_),
      undo_(writer_.fd()) {}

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
  if (!writer_.ok() || !curses_out_.ok()) {
    why_not = system_error("cannot open the terminal");
    return false;
  }
  utf8_ = use_utf8_locale();
  const int in_copy = fcntl(in_fd_, F_DUPFD_CLOEXEC, 0);
  if (in_copy >= 0) in_.reset(fdopen(in_copy, "r"));
  if (!in_) {
    if (in_copy >= 0) ::close(in_copy);
    why_not = system_error("cannot open the terminal");
    return false;
  }
  // curses draws into memory and cannot ask the terminal its size: it is told the
  // terminal's own (at most the largest it takes), or 80x24 where the terminal says it
  // has none, through the variables it reads for it. Those of the environment, which
  // may say anything, are put back at once.
  const Size size = size_for_curses();
  {
    const ScopedVariable lines("LINES", std::to_string(size.rows > 0 ? size.rows : 24));
    const ScopedVariable columns("COLUMNS", std::to_string(size.cols > 0 ? size.cols : 80));
    use_env(TRUE);
    screen_ = newterm(nullptr, curses_out_.file(), in_.get());
  }
  const std::string term = std::getenv("TERM");
  if (screen_ == nullptr) {
    why_not = why_curses_refused(term, fileno(curses_out_.file()));
    return false;
  }
  live_ = true;
  if (!can_place_cursor()) {
    why_not = "TERM=" + term + " cannot place the cursor";
    return false;
  }
  if (const std::optional<std::string> name = misleading_capability()) {
    why_not =
        "TERM=" + term + " has a description whose " + *name + " takes text where numbers belong";
    return false;
  }
  // Only curses' idea of the modes: the terminal's are set with the undo list's.
  raw();
  noecho();
  nonl();
  // Every update runs to its end: keys wait in the terminal until a read takes them,
  // so there is nothing to gain from breaking an update off to look for them.
  typeahead(-1);
  curs_set(0);
  curses_out_.note_written();

  shows_title_ = has_title();
  alternate_screen_ = terminal::has_alternate_screen();
  push_changes();
  // In the background the terminal is the shell's: it is taken when the process comes
  // to the foreground (continued()).
  if (in_foreground(in_fd_)) take();
  return true;
}

void TerminalSession::take() {
  // The modes found are those the terminal has when it is handed over, each time.
  found_ = modes_now(in_fd_, out_fd_);
  output_dropped_ = false;
  undo_.take();
}

void TerminalSession::restore(std::string_view epilogue) {
  const bool was_held = held();
  undo_.run();
  if (!live_) return;
  live_ = false;
  // The undo list has stopped curses where the terminal was held; what it would send
  // now goes nowhere.
  if (!isendwin()) {
    endwin();
    curses_out_.note_written();
    curses_out_.take();
  }
  if (was_held && !epilogue.empty()) {
    writer_.add(epilogue);
    writer_.flush(ending_wait());
  }
}

void TerminalSession::send(std::string_view bytes) {
  if (!held()) return;
  writer_.add(curses_out_.take());
  writer_.add(bytes);
}

TerminalWriter::Outcome TerminalSession::flush(TerminalWriter::Wait how) {
  if (!held()) {
    curses_out_.take();
    writer_.drop();
    return TerminalWriter::Outcome::written;
  }
  writer_.add(curses_out_.take());
  const TerminalWriter::Outcome outcome = writer_.flush(how);
  if (outcome == TerminalWriter::Outcome::ended || outcome == TerminalWriter::Outcome::gone) {
    output_dropped_ = true;
  }
  return outcome;
}

TerminalWriter::Wait TerminalSession::ending_wait() const {
  return {.interrupt_ends = false, .ending = hang_up_came()};
}

void TerminalSession::suspend() {
  undo_.give_back();
  handlers_.stop_as_suspended();
  take_continued();
  if (in_foreground(in_fd_)) take();
}

void TerminalSession::continued() {
  if (!in_foreground(in_fd_)) {
    undo_.let_go();
  } else if (held()) {
    undo_.reassert();
  } else {
    take();
  }
}

}  // namespace console::terminal
