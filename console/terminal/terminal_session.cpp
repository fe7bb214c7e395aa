#include "terminal_session.hpp"

#include <errno.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <variant>

#include "fixed_sequences.hpp"
#include "locale_encoding.hpp"
#include "terminal_modes.hpp"

namespace console::terminal {
namespace {

TerminalSession* g_active = nullptr;

void restore_at_exit() {
  if (g_active != nullptr) g_active->restore();
}

}  // namespace

TerminalSession::TerminalSession(int in_fd, int out_fd, Description description)
    : in_fd_(in_fd), out_fd_(out_fd), description_(std::move(description)) {}

TerminalSession::~TerminalSession() {
  restore();
  if (g_active == this) g_active = nullptr;
}

std::unique_ptr<TerminalSession> TerminalSession::open(int in_fd, int out_fd,
                                                       SetupFailure& failure) {
  using Cause = SetupFailure::Cause;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    failure = {.cause = Cause::no_term};
    return nullptr;
  }
  // Known not to place the cursor, without a look at the database.
  if (std::strcmp(term, "dumb") == 0) {
    failure = {.cause = Cause::no_cursor_addressing, .term = term};
    return nullptr;
  }
  if (g_active != nullptr) {
    failure = {.cause = Cause::in_use};
    return nullptr;
  }
  termios probe{};
  if (tcgetattr(in_fd, &probe) != 0) {
    failure = {.cause = Cause::not_a_terminal};
    return nullptr;
  }
  std::variant<Description, SetupFailure> loaded = load_description(term, out_fd);
  if (SetupFailure* refused = std::get_if<SetupFailure>(&loaded)) {
    failure = std::move(*refused);
    return nullptr;
  }
  std::unique_ptr<TerminalSession> session(
      new TerminalSession(in_fd, out_fd, std::move(std::get<Description>(loaded))));
  if (!session->start(failure)) return nullptr;
  static const bool at_exit_registered = std::atexit(restore_at_exit) == 0;
  (void)at_exit_registered;
  return session;
}

bool TerminalSession::start(SetupFailure& failure) {
  g_active = this;
  utf8_ = locale_takes_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  if (!handlers_.emplace().ok()) {
    failure = SetupFailure::from_errno(handlers_->error(), "make a pipe");
    return false;
  }
  // One description of our own for both where the keys come from the terminal written.
  one_terminal_ = same_terminal(in_fd_, out_fd_);
  if (!writer_.emplace(out_fd_, *handlers_, one_terminal_).ok()) {
    failure = SetupFailure::from_errno(errno, "open the terminal");
    return false;
  }
  undo_.emplace(writer_->fd());
  live_ = true;
  push_changes();
  // In the background the terminal is the shell's: it is taken when the process comes
  // to the foreground (continued()). Its size is known all the same.
  if (in_foreground(in_fd_)) {
    take();
  } else {
    update_size();
  }
  return true;
}

KeyStrings TerminalSession::take_key_strings() {
  if (!description_.loaded) return {};
  KeyStrings keys = key_strings();
  description_.loaded.reset();
  return keys;
}

void TerminalSession::take() {
  // The modes found are those the terminal has when it is handed over, each time.
  found_ = modes_now(in_fd_, out_fd_, one_terminal_);
  output_dropped_ = false;
  update_size();
  undo_->take();
}

void TerminalSession::restore(std::string_view epilogue) {
  if (!undo_) return;
  const bool was_held = held();
  undo_->run();
  if (!live_) return;
  live_ = false;
  if (was_held && !epilogue.empty()) {
    writer_->add(epilogue);
    writer_->flush(ending_wait());
  }
}

void TerminalSession::send(std::string_view bytes) {
  if (held()) writer_->add(bytes);
}

TerminalWriter::Outcome TerminalSession::flush(TerminalWriter::Wait how) {
  if (!held()) {
    writer_->drop();
    return TerminalWriter::Outcome::written;
  }
  const TerminalWriter::Outcome outcome = writer_->flush(how);
  if (outcome == TerminalWriter::Outcome::ended || outcome == TerminalWriter::Outcome::gone) {
    output_dropped_ = true;
  }
  return outcome;
}

TerminalWriter::Wait TerminalSession::ending_wait() const {
  return {.interrupt_ends = false, .ending = hang_up_came()};
}

void TerminalSession::suspend(SignalHandlers::Stopping whom) {
  undo_->give_back();
  handlers_->stop_as_suspended(whom);
  take_continued();
  if (in_foreground(in_fd_)) take();
}

void TerminalSession::continued() {
  if (!in_foreground(in_fd_)) {
    undo_->let_go();
  } else if (held()) {
    reassert();
  } else {
    take();
  }
}

void TerminalSession::reassert() {
  if (!held()) return;
  update_size();
  undo_->reassert();
}

// --- What a session changes on the terminal, and how each change is put back ---------

// The size TIOCGWINSZ gives; where it gives none (0, or no answer), the description's,
// and 24x80 where that gives none either.
void TerminalSession::update_size() {
  winsize ws{};
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) != 0) ws = {};
  const auto pick = [](int told, int described, int otherwise) {
    return told > 0 ? told : described > 0 ? described : otherwise;
  };
  size_ = {pick(ws.ws_row, description_.rows, 24), pick(ws.ws_col, description_.cols, 80)};
  rows_told_ = ws.ws_row > 0;
}

// The changes to the terminal, in the order they are made; they are undone in reverse.
void TerminalSession::push_changes() {
  const DrawingStrings& draw = description_.drawing;
  const SessionStrings& strings = description_.session;
  const auto program = [this] { set_modes(found_, true); };
  undo_->push({.make = program,
               .undo =
                   [this] {
                     // Everything undone before the modes has reached the terminal first.
                     flush(ending_wait());
                     set_modes(found_, false);
                   },
               .reassert = program,
               .emergency_modes = [this] { return found_; }});
  // The keypad is never put in its application mode, but a program before may have
  // left it so: it goes back to normal at the end.
  undo_->push({.undo = [this, &strings] { send(strings.rmkx); }, .emergency_bytes = strings.rmkx});
  // The full-screen mode; after it the cursor goes to the start of its row, where the
  // shell's next line begins and from where the terminal counts its tab stops.
  undo_->push({.make = [this, &strings] { send(strings.smcup); },
               .undo = [this, &strings, &draw] { send(strings.rmcup + draw.cr); },
               .reassert = [this, &strings] { send(strings.smcup_again); },
               .emergency_bytes = strings.rmcup});
  // Scroll margins over the whole terminal, in case a program before left others. Where
  // the terminal gives no size, DEC's margins with no rows given stand for all of them.
  const auto margins = [this, &draw] {
    const std::string whole = whole_screen_margins(draw.csr);
    send(rows_told_ || whole.empty() ? expand(draw.csr, 0, size_.rows - 1) : whole);
  };
  undo_->push(
      {.make = margins, .reassert = margins, .emergency_bytes = whole_screen_margins(draw.csr)});
  // The text cursor is hidden but while a read waits; given back shown, at the start of
  // the bottom row, where the shell goes on when the game's screen stays.
  const auto hide = [this, &draw] { send(draw.civis); };
  undo_->push({.make = hide,
               .undo = [this, &draw] { send(expand(draw.cup, size_.rows - 1, 0) + draw.cnorm); },
               .reassert = hide,
               .emergency_bytes = draw.cnorm});
  // The state that drawing counts on: no attributes, no insert mode, the wrap at the
  // margin as the description says.
  const auto plain = [this, &strings] {
    send(strings.attributes_off + strings.rmir + strings.margin_wrap);
  };
  undo_->push({.make = plain,
               .undo =
                   [this, &strings] {
                     // Output given up may have stopped inside the hint's reverse video.
                     if (output_dropped_) send(strings.attributes_off);
                   },
               .reassert = plain,
               .emergency_bytes = strings.attributes_off});
  // An alternate screen that saves the title itself needs no push of ours.
  if (description_.shows_title && !description_.smcup_pushes_title) {
    undo_->push({.make = [this] { send(fixed_sequences::kPushTitle); },
                 .undo = [this] { send(fixed_sequences::kPopTitle); },
                 .emergency_bytes = std::string(fixed_sequences::kPopTitle)});
  }
  if (description_.speaks_ecma48) {
    undo_->push({.make = [this] { send(fixed_sequences::kInputModesOff); },
                 .undo = [this] { send(fixed_sequences::kInputModesBack); },
                 .reassert = [this] { send(fixed_sequences::kInputModesOffAgain); },
                 .emergency_bytes = std::string(fixed_sequences::kInputModesBack)});
  }
}

}  // namespace console::terminal
