// The console on a full-screen terminal, taken over and drawn from the terminal
// description's own strings, read through the terminal database library.
//
// Terminal features relied on:
// - a terminal description with cursor addressing; the picture works out every move and
//   every change of a cell from its strings (terminal_picture);
// - UTF-8, for the cells' Windows-1252 characters (ù ò è £ among them), unless the
//   locale's name says the terminal takes another encoding (ASCII then);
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
//   focus events and extended key reports off and back on (fixed_sequences).
//
// Besides the line's keys, the terminal's own: Ctrl+Z suspends the program as job
// control does (its Ctrl+D ends the input), Ctrl+L draws the terminal anew.
//
// The pieces: terminal_session (taking the terminal over and giving it back, also
// around a suspension), signals, terminal_picture (the model onto the terminal), key_source
// (keys in), terminal_writer (bytes out), and this file, which makes them the device
// of the full-screen console: its keys, its drawing and its inactive state.

#include "terminal_backend.hpp"

#include "capabilities.hpp"
#include "console/full_screen_console.hpp"
#include "console/title.hpp"
#include "fixed_sequences.hpp"
#include "key_source.hpp"
#include "terminal_picture.hpp"
#include "terminal_session.hpp"

namespace console {
namespace {

using terminal::Event;
using terminal::TerminalWriter;

class TerminalBackend final : public FullScreenDevice {
 public:
  TerminalBackend(std::unique_ptr<terminal::TerminalSession> session, const std::string& path)
      : session_(std::move(session)),
        picture_(session_->utf8(), session_->description().drawing),
        keys_(session_->in_fd(), session_->read_fd(), session_->signals(),
              terminal_keys::Decoder(session_->utf8(), {})),
        title_(title::sanitize(path)) {
    if (session_->held()) picture_.taken();
  }

  void fit_view(Screen& screen) override {
    const terminal::TerminalSession::Size size = session_->size();
    screen.set_view_size(size.rows, size.cols);
  }

  // A terminal that has gone away, or a hang-up, ends the game at its next text.
  void check_present() override {
    if (keys_.terminal_gone()) throw SessionEnded(Ending::hung_up);
  }

  Edit next_edit(Screen& screen) override {
    // The text cursor where the model has it while the read waits: the terminal is
    // brought up to date before every wait for a key.
    look_.cursor_shown = true;
    for (;;) {
      const Event event = next_key(screen);
      switch (event.kind) {
        case Event::Kind::key:
          // Escape edits nothing: it only closes the inactive console.
          if (const Edit* edit = std::get_if<Edit>(&event.key)) return *edit;
          break;
        case Event::Kind::input_failed:
          // As end of input: no key can ever come.
          return Edit::end_input();
        case Event::Kind::interrupt:
          return Edit::break_off();
        default:
          throw SessionEnded(Ending::hung_up);
      }
    }
  }

  // The screen stays as the game left it, under the inactive title, until a closing
  // key, a signal or the terminal going away; true for a closing key.
  bool stay_inactive(Screen& screen) override {
    if (!session_->live() || keys_.terminal_gone() || keys_.input_failed()) return false;
    // Whatever was typed while the game could not take it was not meant for this state,
    // and neither was an interrupt. Dropped before the title changes, so that every key
    // pressed once the player can see the inactive title counts.
    keys_.drop_typed();
    terminal::forget_interrupt();
    look_ = {.cursor_shown = false, .inactive = true};
    title_sent_ = false;
    try {
      for (;;) {
        const Event event = next_key(screen);
        if (event.kind != Event::Kind::key) return false;
        if (terminal_keys::closes_inactive(event.key)) return true;
      }
    } catch (const SessionEnded&) {
      return false;
    }
  }

  void give_back(Ending how, bool closed, Screen& screen) override {
    // Without an alternate screen the game's stays where the shell goes on: the hint,
    // which no longer holds, goes first.
    const bool alternate_screen = session_->description().alternate_screen;
    if (closed && !alternate_screen) take_hint_away(screen);
    // After a normal end the end screen stays in the shell's scroll-back, where the
    // alternate screen would take it away.
    const bool keep = how == Ending::finished && closed && alternate_screen;
    session_->restore(keep ? picture_.kept_lines(screen) : std::string());
  }

 private:
  void take_hint_away(Screen& screen) {
    look_.inactive = false;
    try {
      draw(screen);
    } catch (const SessionEnded&) {
      // The terminal has gone meanwhile: there is nothing left to tidy.
    }
  }

  // The next key or the reason none will come; a new size, a suspension and a
  // continuation are dealt with on the way.
  Event next_key(Screen& screen) {
    for (;;) {
      // Keys typed ahead are taken first, and drawn once they are all in.
      if (!keys_.has_key()) draw(screen);
      // No key is decoded before the first screen is out, and the key strings wait
      // until then.
      if (!key_strings_read_) {
        keys_.learn_key_strings(session_->take_key_strings());
        key_strings_read_ = true;
      }
      const Event event = keys_.next();
      switch (event.kind) {
        case Event::Kind::suspend:
          session_->suspend(terminal::SignalHandlers::Stopping::process);
          break;
        case Event::Kind::continued:
          session_->continued();
          break;
        case Event::Kind::resized:
          break;
        case Event::Kind::key:
          // The terminal's own keys: Ctrl+Z stops the job as the terminal's suspend key
          // does; Ctrl+L makes every change of the session hold again and draws everything
          // anew, as after a stop from outside, whatever was sent to the terminal
          // meanwhile.
          if (std::holds_alternative<terminal_keys::Suspend>(event.key)) {
            session_->suspend(terminal::SignalHandlers::Stopping::job);
            break;
          }
          if (std::holds_alternative<terminal_keys::Redraw>(event.key)) {
            session_->reassert();
            break;
          }
          return event;
        default:
          return event;
      }
      // Everything anew, at the size the terminal has now: after SIGWINCH, after a stop,
      // during which the terminal may have been resized or drawn over, and for Ctrl+L.
      session_->update_size();
      fit_view(screen);
      if (event.kind == Event::Kind::resized) {
        picture_.forget();
      } else {
        // Taken again (or its changes made to hold again), the cursor hidden with them.
        picture_.taken();
        title_sent_ = false;
      }
    }
  }

  void draw(Screen& screen) {
    if (!session_->live()) return;
    const terminal::TerminalSession::Size size = session_->size();
    const std::string_view update = picture_.draw(screen, look_, size.rows, size.cols);
    if (!update.empty()) session_->send(update);
    if (session_->description().shows_title && !title_sent_) {
      title_sent_ = true;
      session_->send(
          terminal::fixed_sequences::set_title(look_.inactive ? title::inactive(title_) : title_));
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
  terminal::TerminalPicture picture_;
  terminal::KeySource keys_;
  std::string title_;
  terminal::TerminalPicture::Look look_;
  // The title of the moment has been sent since the terminal was last taken.
  bool title_sent_ = false;
  bool key_strings_read_ = false;
};

}  // namespace

Opened open_terminal_backend(int in_fd, int out_fd, const std::string& title) {
  terminal::SetupFailure failure;
  auto session = terminal::TerminalSession::open(in_fd, out_fd, failure);
  if (!session) return Opened::failed(terminal::describe(failure));
  return {std::make_unique<FullScreenConsole>(
              std::make_unique<TerminalBackend>(std::move(session), title)),
          {}};
}

}  // namespace console
