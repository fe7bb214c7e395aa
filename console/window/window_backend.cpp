// The console in a window of its own, drawn with SDL2 and SDL2_ttf.
//
// The pieces: window_session (the toolkit, the window, its display and the signals),
// font (the cells' glyphs), layout, scroll_bars and view_mouse (the view in a window
// smaller than the screen), painter (the model into the window), cursor_blink,
// window_keys (keys and text in), and this file, which plays them as the console's
// output, input and ending.

#include "window_backend.hpp"

#include "console/line_editor.hpp"
#include "console/screen.hpp"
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

class WindowBackend final : public Backend, private Output, private LineSource {
 public:
  WindowBackend(std::unique_ptr<window::WindowSession> session, std::string title)
      : session_(std::move(session)), title_(std::move(title)) {
    // Files and text dropped on the window mean nothing to the console.
    SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
    SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
  }

  Output& output() override { return *this; }
  LineSource& input() override { return *this; }

  int finish(Ending how) override {
    session_->end_with(exit_status(how));
    if (how != Ending::hung_up && !session_->gone() && !closed_) stay_inactive();
    return exit_status(how);
  }

 private:
  // Output

  // The model takes every text at once; the window is brought up to date from it
  // before the program next waits (next_event()).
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
    // The view on the cursor, and the cursor lit there, while the read waits.
    model_.follow_cursor();
    waiting_ = true;
    blink_.light();
    struct HideCursor {
      WindowBackend& self;
      ~HideCursor() { self.waiting_ = false; }
    } hide{*this};

    for (;;) {
      const LineEditor::Step step = editor_.feed(next_edit());
      if (!step.echo.empty()) {
        model_.write(step.echo);
        blink_.light();
      }
      if (std::optional<Line> line = editor_.line_after(step)) return std::move(*line);
    }
  }

  // A window that has been closed, a display that has gone or a signal that ends the
  // game end it at its next text.
  void go_on() const {
    if (closed_ || session_->gone()) throw SessionEnded(Ending::hung_up);
  }

  // The next edit the player has typed, waiting for it as long as it takes; the
  // window's own events are dealt with on the way.
  Edit next_edit() {
    for (;;) {
      if (const auto edit = typed_.next()) return *edit;
      const Woke woke = next_event(true);
      if (woke == Woke::interrupted) throw SessionEnded(Ending::break_key);
      if (woke != Woke::event || closed_) {
        editor_.take_line();
        throw SessionEnded(Ending::hung_up);
      }
    }
  }

  // The screen stays as the game left it, cursor and all, under the inactive title,
  // until the window is closed, a signal comes or the display goes. Keys are neither
  // read nor echoed; the view can still be moved.
  void stay_inactive() {
    typed_.drop();
    session_->forget_interrupt();
    inactive_ = true;
    session_->set_title(title::inactive(title_));
    for (;;) {
      const Woke woke = next_event(false);
      if (woke != Woke::event || closed_) return;
    }
  }

  // Brings the window up to date, then waits for one event and acts on it, keys only
  // while `keys_count`. Blinks the cursor while it waits. The one place that draws:
  // whatever changed since the last wait is in the window before the next.
  Woke next_event(bool keys_count) {
    SDL_Event event;
    for (;;) {
      draw();
      const int timeout_ms = cursor_shown() ? blink_.ms_to_flip() : -1;
      const Woke woke = session_->next_event(event, timeout_ms);
      if (woke != Woke::time_up) {
        if (woke == Woke::event) handle(event, keys_count);
        return woke;
      }
      blink_.flip();
    }
  }

  void handle(const SDL_Event& event, bool keys_count) {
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
        move_view(window::view_after_mouse(event, bars_, layout_, model_, session_->font().cell()));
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
        session_->set_font_pixels(session_->usual_font_pixels());
        break;
      case Kind::edit:
      case Kind::nothing:
        break;
    }
  }

  // The clipboard's text, empty when there is none: asked for once, since asking
  // whether there is text costs the toolkit the same round trip to its owner.
  void paste() {
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return;
    typed_.pasted(text);
    SDL_free(text);
  }

  void move_view(std::optional<Screen::Position> origin) {
    if (origin) model_.move_view(*origin);
  }

  bool cursor_shown() const { return waiting_ || inactive_; }

  // Brings the window up to date with the model: the view for the window's size, the
  // rows that changed, the cursor, the bells.
  void draw() {
    if (session_->gone()) return;
    const window::Layout layout = session_->layout();
    if (layout != layout_) {
      layout_ = layout;
      model_.set_view_size(layout_.view_rows, layout_.view_cols);
      painter_.touch_all();
    }
    session_->show(painter_.draw(session_->surface(), model_, session_->font(), layout_,
                                 {cursor_shown(), blink_.lit()}));
    for (int bells = model_.take_bells(); bells > 0; --bells) session_->display().bell();
  }

  std::unique_ptr<window::WindowSession> session_;
  std::string title_;
  Screen model_;
  LineEditor editor_;
  window_keys::TypedInput typed_;
  window::Painter painter_;
  window::ScrollBars bars_;
  window::Layout layout_;
  bool waiting_ = false;
  bool inactive_ = false;
  bool closed_ = false;
  window::CursorBlink blink_;
};

}  // namespace

Opened open_window_backend(const std::string& title) {
  const std::string shown = title::sanitize(title);
  window::SetupProblem problem{};
  auto session = window::WindowSession::open(shown, problem);
  if (!session) return Opened::failed(window::describe(problem));
  return {std::make_unique<WindowBackend>(std::move(session), shown), {}};
}

}  // namespace console
