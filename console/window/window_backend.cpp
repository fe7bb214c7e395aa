// The console in a window of its own, drawn with SDL2 and SDL2_ttf.
//
// The pieces: window_session (the toolkit, the window, its display and the signals),
// font (the cells' glyphs), layout, scroll_bars and view_mouse (the view in a window
// smaller than the screen), painter (the model into the window), cursor_blink,
// window_keys (keys and text in), and this file, which makes them the device of the
// full-screen console: its keys, its drawing and its inactive state.

#include "window_backend.hpp"

#include "console/full_screen_console.hpp"
#include "console/title.hpp"
#include "cursor_blink.hpp"
#include "font_size.hpp"
#include "painter.hpp"
#include "scroll_bars.hpp"
#include "view_mouse.hpp"
#include "window_keys.hpp"
#include "window_session.hpp"

namespace console {
namespace {

using window::Woke;

class WindowBackend final : public FullScreenDevice {
 public:
  WindowBackend(std::unique_ptr<window::WindowSession> session, std::string title)
      : session_(std::move(session)), title_(std::move(title)) {
    // Files and text dropped on the window mean nothing to the console.
    SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
    SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
  }

  void fit_view(Screen& screen) override { fit_layout(screen); }

  // A window that has been closed, a display that has gone or a signal that ends the
  // game end it at its next text.
  void check_present() override {
    if (closed_ || session_->gone()) throw SessionEnded(Ending::hung_up);
  }

  // The next edit the player has typed, waiting for it as long as it takes, the cursor
  // lit from the moment the read asks; the window's own events are dealt with on the
  // way.
  Edit next_edit(Screen& screen) override {
    blink_.light();
    for (;;) {
      if (const auto edit = typed_.next()) return *edit;
      const Woke woke = next_event(screen, true);
      if (woke == Woke::interrupted) return Edit::break_off();
      if (woke != Woke::event || closed_) throw SessionEnded(Ending::hung_up);
    }
  }

  // The game's status is the process's should the display hold it past a deadline.
  void game_ended(Ending how) override { session_->end_with(exit_status(how)); }

  // The screen stays as the game left it, cursor and all, under the inactive title,
  // until the window is closed, SIGHUP or SIGTERM comes or the display goes. Keys are
  // neither read nor echoed; the view can still be moved. SIGINT, like Ctrl+C, has no
  // game left to break off: one that keeps coming changes nothing.
  bool stay_inactive(Screen& screen) override {
    if (session_->gone() || closed_) return false;
    typed_.drop();
    session_->forget_interrupt();
    session_->set_title(title::inactive(title_));
    for (;;) {
      const Woke woke = next_event(screen, false);
      if (woke == Woke::interrupted) continue;
      if (woke != Woke::event) return false;
      if (closed_) return true;
    }
  }

  void give_back(Ending, bool, Screen&) override {}

 private:
  // Brings the window up to date, then waits for one event and acts on it, keys only
  // while `keys_count`. Blinks the cursor while it waits. The one place that draws:
  // whatever changed since the last wait is in the window before the next.
  Woke next_event(Screen& screen, bool keys_count) {
    SDL_Event event;
    for (;;) {
      // Only where the program may sleep: events that wait already would each pay for a
      // frame, and on Wayland the compositor's events meanwhile pile up unread.
      if (!session_->events_queued()) draw(screen);
      const Woke woke = session_->next_event(event, blink_.ms_to_flip());
      if (woke != Woke::time_up) {
        if (woke == Woke::event) handle(screen, event, keys_count);
        return woke;
      }
      blink_.flip();
    }
  }

  void handle(Screen& screen, const SDL_Event& event, bool keys_count) {
    switch (event.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) painter_.touch_all();
        // A new size is found by the next draw.
        break;
      case SDL_KEYDOWN:
        key(event.key, keys_count);
        break;
      case SDL_TEXTINPUT:
        if (keys_count) typed_.typed(event.text.text);
        break;
      default:
        move_view(screen,
                  window::view_after_mouse(event, bars_, layout_, screen, session_->font().cell()));
        break;
    }
  }

  void key(const SDL_KeyboardEvent& key, bool keys_count) {
    using Kind = window_keys::KeyAction::Kind;
    const window_keys::KeyAction action =
        keys_count ? typed_.key_down(key)
                   : window_keys::key_action(key.keysym.sym, key.keysym.scancode, key.keysym.mod);
    switch (action.kind) {
      case Kind::paste:
        if (keys_count) paste();
        break;
      case Kind::bigger:
        session_->set_font_pixels(font_size::bigger(session_->font().pixels()));
        break;
      case Kind::smaller:
        session_->set_font_pixels(font_size::smaller(session_->font().pixels()));
        break;
      case Kind::usual_size:
        session_->usual_size();
        break;
      case Kind::edit:
      case Kind::nothing:
        break;
    }
  }

  // The clipboard's text, as far as it came. A paste that brings nothing of what the
  // clipboard holds, or only its start, rings the bell.
  void paste() {
    window::ClipboardText pasted = session_->display().clipboard_text();
    if (!pasted.text.empty()) typed_.pasted(std::move(pasted.text));
    if (pasted.outcome != window::ClipboardText::Outcome::whole) session_->display().bell();
  }

  static void move_view(Screen& screen, std::optional<Screen::Position> origin) {
    if (origin) screen.move_view(*origin);
  }

  // The view for the window's size, anew when the window has a new one.
  void fit_layout(Screen& screen) {
    const window::Layout layout = session_->layout();
    if (layout == layout_) return;
    layout_ = layout;
    screen.set_view_size(layout_.view_rows, layout_.view_cols);
    painter_.touch_all();
  }

  // Brings the window up to date with the model: the view for the window's size, the
  // rows that changed, the cursor, the bells. The cursor shows whenever the window is
  // drawn: the window waits only in a read and in the inactive state.
  void draw(Screen& screen) {
    if (session_->gone()) return;
    fit_layout(screen);
    session_->show(painter_.draw(session_->surface(), screen, session_->font(), layout_,
                                 {true, blink_.lit()}));
    for (int bells = screen.take_bells(); bells > 0; --bells) session_->display().bell();
  }

  std::unique_ptr<window::WindowSession> session_;
  std::string title_;
  window_keys::TypedInput typed_;
  window::Painter painter_;
  window::ScrollBars bars_;
  window::Layout layout_;
  bool closed_ = false;
  window::CursorBlink blink_;
};

}  // namespace

Opened open_window_backend(const std::string& title) {
  const std::string shown = title::sanitize(title);
  window::SetupProblem problem{};
  auto session = window::WindowSession::open(shown, problem);
  if (!session) return Opened::failed(window::describe(problem));
  return {std::make_unique<FullScreenConsole>(
              std::make_unique<WindowBackend>(std::move(session), shown)),
          {}};
}

}  // namespace console
