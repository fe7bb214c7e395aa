#include "terminal_session.hpp"

#include <errno.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <variant>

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
  if (!wake_.emplace().ok()) {
    failure = SetupFailure::from_errno(errno, "make a pipe");
    return false;
  }
  handlers_.emplace(*wake_);
  // One description of our own for both where the keys come from the terminal written.
  if (!writer_.emplace(out_fd_, *wake_, same_terminal(in_fd_, out_fd_)).ok()) {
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

void TerminalSession::take() {
  // The modes found are those the terminal has when it is handed over, each time.
  found_ = modes_now(in_fd_, out_fd_);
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

void TerminalSession::suspend() {
  undo_->give_back();
  handlers_->stop_as_suspended();
  take_continued();
  if (in_foreground(in_fd_)) take();
}

void TerminalSession::continued() {
  if (!in_foreground(in_fd_)) {
    undo_->let_go();
  } else if (held()) {
    update_size();
    undo_->reassert();
  } else {
    take();
  }
}

}  // namespace console::terminal
