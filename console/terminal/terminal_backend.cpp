// The console on a full-screen terminal, taken over and drawn from the terminal
// description's own strings, read through the terminal database library.
//
// Terminal features relied on:
// - a terminal description with cursor addressing; the painter works out every move and
//   every change of a cell from its strings (terminal_picture);
// - UTF-8, for the cells' Windows-1252 characters (ù ò è £ among them);
// - the alternate screen (smcup/rmcup) where the description has one, so that the
//   shell's screen comes back at exit;
// - cursor visibility (civis/cnorm); the description's key strings, ECMA-48's escape
//   sequences and control strings, the VT100 application keypad codes (SS3 p..y and
//   M), and the extended key encodings of xterm and kitty, all decoded by the back end
//   itself (key_decoder);
// - the window size from TIOCGWINSZ, and SIGWINCH when it changes;
// - the bell (bel, or flash where there is none);
// - xterm's OSC 2 for the title, and xterm's title stack (CSI 22;0 t, CSI 23;0 t) to
//   give the earlier title back; only where the description says the terminal has a
//   title (XT or an OSC tsl) or the terminal is screen-like (tmux, GNU screen);
// - on terminals that speak ECMA-48, xterm's and kitty's ways to turn mouse reports,
//   focus events and extended key reports off and back on (input_modes).
//
// The pieces: terminal_session (taking the terminal over and giving it back, also
// around a suspension), signals, painter (the model onto the terminal), key_source
// (keys in), terminal_writer (bytes out), and this file, which plays them as the
// console's output, input and ending.

#include "terminal_backend.hpp"

#include "capabilities.hpp"
#include "console/line_editor.hpp"
#include "console/screen.hpp"
#include "console/title.hpp"
#include "kept_lines.hpp"
#include "key_source.hpp"
#include "painter.hpp"
#include "terminal_session.hpp"
#include "terminal_title.hpp"

namespace console {
namespace {

using terminal::Event;
using terminal::TerminalWriter;

class TerminalBackend final : public Backend, private Output, private LineSource {
 public:
  TerminalBackend(std::unique_ptr<terminal::TerminalSession> session, const std::string& path)
      : session_(std::move(session)),
        painter_(session_->utf8(), session_->description().drawing),
        keys_(session_->in_fd(), session_->wake(),
              terminal_keys::Decoder(session_->utf8(), session_->description().key_strings)),
        title_(title::sanitize(path)) {
    const terminal::TerminalSession::Size size = session_->size();
    model_.set_view_size(size.rows, size.cols);
    if (session_->held()) painter_.taken();
  }

  Output& output() override { return *this; }
  LineSource& input() override { return *this; }

  int finish(Ending how) override {
    const bool inactive = how != Ending::hung_up && session_->live() && !keys_.terminal_gone() &&
                          !keys_.input_failed();
    const bool closed = inactive && stay_inactive();
    // Without an alternate screen the game's stays where the shell goes on: the hint,
    // which no longer holds, goes first.
    const bool alternate_screen = session_->description().alternate_screen;
    if (closed && !alternate_screen) take_hint_away();
    // After a normal end the end screen stays in the shell's scroll-back, where the
    // alternate screen would take it away.
    const bool keep = how == Ending::finished && closed && alternate_screen;
    session_->restore(keep ? terminal::kept_lines(model_, session_->utf8()) : std::string());
    return exit_status(how);
  }

 private:
  // Output

  // The model takes every text at once; the terminal is brought up to date from it
  // before the program next waits (next_key(), finish()), as a console window is
  // repainted from its buffer.
  void write(std::string_view bytes) override {
    go_on();
    model_.write(bytes);
  }

  void clear() override {
    go_on();
    model_.clear();
  }

  // LineSource

  Line read_line() override {
    go_on();
    // The view on the cursor, and the text cursor there, while the read waits: the
    // terminal is brought up to date before every wait for a key.
    model_.follow_cursor();
    look_.cursor_shown = true;
    struct HideCursor {
      TerminalBackend& self;
      ~HideCursor() { self.look_.cursor_shown = false; }
    } hide{*this};

    for (;;) {
      const Event event = next_key();
      switch (event.kind) {
        case Event::Kind::key:
          break;
        case Event::Kind::input_failed:
          // As end of input: no key can ever come.
          return Line{editor_.take_line(), true};
        default:
          editor_.take_line();
          throw SessionEnded(event.kind == Event::Kind::hang_up ? Ending::hung_up
                                                                : Ending::break_key);
      }
      const auto edit = terminal_keys::editor_code(event.key);
      if (!edit) continue;
      const LineEditor::Step step = editor_.feed(*edit);
      if (!step.echo.empty()) model_.write(step.echo);
      if (std::optional<Line> line = editor_.line_after(step)) return std::move(*line);
    }
  }

  // A terminal that has gone away, or a hang-up, ends the game at its next text.
  void go_on() const {
    if (keys_.terminal_gone()) throw SessionEnded(Ending::hung_up);
  }

  // The screen stays as the game left it, under the inactive title, until a closing
  // key, a signal or the terminal going away; true for a closing key.
  bool stay_inactive() {
    // Whatever was typed while the game could not take it was not meant for this state,
    // and neither was an interrupt. Dropped before the title changes, so that every key
    // pressed once the player can see the inactive title counts.
    keys_.drop_typed();
    terminal::forget_interrupt();
    look_.inactive = true;
    title_sent_ = false;
    try {
      for (;;) {
        const Event event = next_key();
        if (event.kind != Event::Kind::key) return false;
        if (terminal_keys::closes_inactive(event.key)) return true;
      }
    } catch (const SessionEnded&) {
      return false;
    }
  }

  void take_hint_away() {
    look_.inactive = false;
    try {
      draw();
    } catch (const SessionEnded&) {
      // The terminal has gone meanwhile: there is nothing left to tidy.
    }
  }

  // The next key or the reason none will come; a new size, a suspension and a
  // continuation are dealt with on the way.
  Event next_key() {
    for (;;) {
      // Keys typed ahead are taken first, and drawn once they are all in.
      if (!keys_.has_key()) draw();
      const Event event = keys_.next();
      switch (event.kind) {
        case Event::Kind::suspend:
          session_->suspend();
          break;
        case Event::Kind::continued:
          session_->continued();
          break;
        case Event::Kind::resized:
          break;
        default:
          return event;
      }
      // Everything anew, at the size the terminal has now: after SIGWINCH, and after a
      // stop, during which the terminal may have been resized or drawn over.
      session_->update_size();
      const terminal::TerminalSession::Size size = session_->size();
      model_.set_view_size(size.rows, size.cols);
      if (event.kind == Event::Kind::resized) {
        painter_.touch_all();
      } else {
        // Taken again (or its changes made to hold again), the cursor hidden with them.
        painter_.taken();
        title_sent_ = false;
      }
    }
  }

  void draw() {
    if (!session_->live()) return;
    const terminal::TerminalSession::Size size = session_->size();
    const std::string_view update = painter_.draw(model_, look_, size.rows, size.cols);
    if (!update.empty()) session_->send(update);
    if (session_->description().shows_title && !title_sent_) {
      title_sent_ = true;
      session_->send(
          terminal_title::set_sequence(look_.inactive ? title::inactive(title_) : title_));
    }
    // A break ends a wait for the terminal while the game runs, not once it is over.
    switch (session_->flush({.interrupt_ends = !look_.inactive})) {
      case TerminalWriter::Outcome::written:
        return;
      case TerminalWriter::Outcome::interrupted:
        terminal::take_interrupt();
        throw SessionEnded(Ending::break_key);
      case TerminalWriter::Outcome::gone:
        keys_.mark_gone();
        throw SessionEnded(Ending::hung_up);
      case TerminalWriter::Outcome::ended:
        throw SessionEnded(Ending::hung_up);
    }
  }

  std::unique_ptr<terminal::TerminalSession> session_;
  terminal::Painter painter_;
  terminal::KeySource keys_;
  std::string title_;
  Screen model_;
  LineEditor editor_;
  terminal::Painter::Look look_;
  // The title of the moment has been sent since the terminal was last taken.
  bool title_sent_ = false;
};

}  // namespace

Opened open_terminal_backend(int in_fd, int out_fd, const std::string& title) {
  terminal::SetupFailure failure;
  auto session = terminal::TerminalSession::open(in_fd, out_fd, failure);
  if (!session) return Opened::failed(terminal::describe(failure));
  return {std::make_unique<TerminalBackend>(std::move(session), title), {}};
}

}  // namespace console
