#include <sys/ioctl.h>

#include "input_modes.hpp"
#include "terminal_modes.hpp"
#include "terminal_session.hpp"

// What a session changes on the terminal, and how each change is put back.
namespace console::terminal {
namespace {

constexpr std::string_view kPushTitle = "\x1b[22;0t";
constexpr std::string_view kPopTitle = "\x1b[23;0t";

}  // namespace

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
  const auto full_screen = [this, &strings] { send(strings.smcup); };
  undo_->push({.make = full_screen,
               .undo = [this, &strings, &draw] { send(strings.rmcup + draw.cr); },
               .reassert = full_screen,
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
    undo_->push({.make = [this] { send(kPushTitle); },
                 .undo = [this] { send(kPopTitle); },
                 .emergency_bytes = std::string(kPopTitle)});
  }
  if (description_.speaks_ecma48) {
    undo_->push({.make = [this] { send(input_modes::kTurnOff); },
                 .undo = [this] { send(input_modes::kPutBack); },
                 .reassert = [this] { send(input_modes::kTurnOffAgain); },
                 .emergency_bytes = std::string(input_modes::kPutBack)});
  }
}

}  // namespace console::terminal
