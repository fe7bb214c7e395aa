// The console in the Windows console itself, through the console API.
//
// The pieces: console_session (the console taken and given back), console_painter (the
// model into the game's screen buffer), console_keys (key records in), control_events
// (Ctrl+Break and the console closed), and this file, which makes them the device of
// the full-screen console: its keys, its drawing and its inactive state.

#include "console_backend.hpp"

#include <deque>

#include "console/full_screen_console.hpp"
#include "console/title.hpp"
#include "console_keys.hpp"
#include "console_painter.hpp"
#include "console_session.hpp"
#include "control_events.hpp"
#include "wide_text.hpp"

namespace console {
namespace {

using windows::ConsolePainter;
using windows::ControlEvents;

// As many input records as one read takes: every key typed ahead is read in the end.
constexpr DWORD kRecordsAtOnce = 64;

std::wstring wide(const std::string& utf8) {
  std::size_t used = 0;
  return windows::utf16_from_utf8(utf8, used);
}

class ConsoleBackend final : public FullScreenDevice {
 public:
  ConsoleBackend(std::unique_ptr<windows::ConsoleSession> session, std::string title)
      : session_(std::move(session)),
        events_(ControlEvents::Waits::on_wake),
        painter_(session_->attributes()),
        title_(std::move(title)) {}

  void fit_view(Screen& screen) override { fit(screen); }

  // A console closed, or a session ending, ends the game at its next text.
  void check_present() override {
    if (events_.closing()) throw SessionEnded(Ending::hung_up);
  }

  // Keys typed ahead come first, in the order typed, Ctrl+C among them.
  Edit next_edit(Screen& screen) override {
    for (;;) {
      if (!typed_.empty()) {
        const Edit edit = typed_.front();
        typed_.pop_front();
        return edit;
      }
      switch (wait(screen, {.cursor_shown = true, .hint = false})) {
        case Woke::input:
          read_keys();
          break;
        case Woke::control:
          if (events_.closing()) throw SessionEnded(Ending::hung_up);
          if (events_.take_break()) return Edit::break_off();
          break;
      }
    }
  }

  // The screen stays as the game left it, under the inactive title, until the console
  // is closed. Where the console is shared with the shell the game was started from,
  // closing it would end the shell too: there a closing key gives it back, and the
  // hint says so.
  bool stay_inactive(Screen& screen) override {
    // What was typed while the game could not take it was not meant for this state.
    typed_.clear();
    session_->drop_input();
    events_.take_break();
    session_->set_title(wide(title::inactive(title_)));
    const ConsolePainter::Look look{.cursor_shown = true, .hint = session_->shared()};
    for (;;) {
      if (events_.closing()) return true;
      switch (wait(screen, look)) {
        case Woke::input:
          if (closing_key_read()) return true;
          break;
        case Woke::control:
          if (events_.take_break() && session_->shared()) return true;
          break;
      }
    }
  }

  void give_back(Ending, bool, Screen&) override { session_->give_back(); }

 private:
  enum class Woke { input, control };

  // The view as large as the window shows, anew when the window has a new size.
  void fit(Screen& screen) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(session_->buffer(), &info)) fit(screen, info);
  }
  static void fit(Screen& screen, const CONSOLE_SCREEN_BUFFER_INFO& info) {
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    const int cols = info.srWindow.Right - info.srWindow.Left + 1;
    if (rows != screen.view_rows() || cols != screen.view_cols()) screen.set_view_size(rows, cols);
  }

  // Where the player has scrolled the window to, meanwhile: the model's view starts
  // from there.
  void follow_player(Screen& screen) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(session_->buffer(), &info)) return;
    fit(screen, info);
    const Screen::Position origin{info.srWindow.Top, info.srWindow.Left};
    if (origin != screen.view_origin()) screen.move_view(origin);
  }

  // Brings the console up to date, then sleeps until a record or a control event comes.
  // The one place that draws: whatever changed since the last wait is in the buffer
  // before the next.
  Woke wait(Screen& screen, ConsolePainter::Look look) {
    fit(screen);
    painter_.draw(session_->buffer(), screen, look);
    const HANDLE handles[2] = {events_.wake(), session_->input()};
    const DWORD woke = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (woke == WAIT_OBJECT_0) {
      events_.take_wake();
      return Woke::control;
    }
    // The input handle has gone with its console: no key can come any more.
    if (woke != WAIT_OBJECT_0 + 1) throw SessionEnded(Ending::hung_up);
    follow_player(screen);
    return Woke::input;
  }

  // The records waiting, without waiting for more. A console that can no longer be
  // read has gone.
  DWORD read_records(INPUT_RECORD (&records)[kRecordsAtOnce]) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(session_->input(), &waiting)) {
      throw SessionEnded(Ending::hung_up);
    }
    if (waiting == 0) return 0;
    DWORD got = 0;
    if (!ReadConsoleInputW(session_->input(), records, kRecordsAtOnce, &got)) {
      throw SessionEnded(Ending::hung_up);
    }
    return got;
  }

  void read_keys() {
    INPUT_RECORD records[kRecordsAtOnce];
    const DWORD got = read_records(records);
    for (DWORD i = 0; i < got; ++i) {
      if (records[i].EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
      const auto edit = windows::console_keys::edit_of(key);
      if (!edit) continue;
      // A key held down comes as one record that counts its repeats.
      for (WORD n = 0; n < std::max<WORD>(key.wRepeatCount, 1); ++n) typed_.push_back(*edit);
    }
  }

  bool closing_key_read() {
    INPUT_RECORD records[kRecordsAtOnce];
    const DWORD got = read_records(records);
    for (DWORD i = 0; i < got; ++i) {
      if (records[i].EventType == KEY_EVENT && session_->shared() &&
          windows::console_keys::closes_inactive(records[i].Event.KeyEvent)) {
        return true;
      }
    }
    return false;
  }

  std::unique_ptr<windows::ConsoleSession> session_;
  ControlEvents events_;
  ConsolePainter painter_;
  std::string title_;
  std::deque<Edit> typed_;
};

}  // namespace

Opened open_console_backend(HANDLE in, HANDLE out, const std::string& title) {
  const std::string shown = title::sanitize(title);
  std::string why_not;
  auto session = windows::ConsoleSession::open(in, out, wide(shown), why_not);
  if (!session) return Opened::failed(why_not);
  return {std::make_unique<FullScreenConsole>(
              std::make_unique<ConsoleBackend>(std::move(session), shown)),
          {}};
}

}  // namespace console
