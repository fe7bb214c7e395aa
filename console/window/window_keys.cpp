#include "window_keys.hpp"

#include <utility>

#include "console/cp1252.hpp"
#include "console/utf8.hpp"

namespace console::window_keys {
namespace {

KeyAction edit(Edit e) { return {KeyAction::Kind::edit, e}; }
KeyAction window(KeyAction::Kind kind) { return {kind, {}}; }

// Whether a press with these modifiers is a Ctrl shortcut: Ctrl without Alt, since
// Ctrl+Alt is how some layouts reach their third level.
bool is_shortcut(Uint16 mod) { return (mod & KMOD_CTRL) != 0 && (mod & KMOD_ALT) == 0; }

}  // namespace

KeyAction key_action(SDL_Keycode key, SDL_Scancode scancode, Uint16 mod) {
  // The Pause key sends Break with Ctrl held, under a name of its own on some layouts.
  if (key == SDLK_PAUSE || scancode == SDL_SCANCODE_PAUSE) return edit(Edit::break_off());
  switch (key) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return edit(Edit::end_line());
    case SDLK_BACKSPACE:
      return edit(Edit::erase());
    case SDLK_INSERT:
      if ((mod & KMOD_SHIFT) != 0 && (mod & (KMOD_CTRL | KMOD_ALT)) == 0) {
        return window(KeyAction::Kind::paste);
      }
      return {};
    default:
      break;
  }
  if (!is_shortcut(mod)) return {};
  switch (key) {
    case SDLK_z:
    case SDLK_d:
      return edit(Edit::end_input());
    case SDLK_c:
      return edit(Edit::break_off());
    case SDLK_v:
      return window(KeyAction::Kind::paste);
    case SDLK_PLUS:
    case SDLK_EQUALS:  // plus without Shift, where plus is Shift+equals
    case SDLK_KP_PLUS:
      return window(KeyAction::Kind::bigger);
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return window(KeyAction::Kind::smaller);
    case SDLK_0:
    case SDLK_KP_0:
      return window(KeyAction::Kind::usual_size);
    default:
      return {};
  }
}

std::optional<Edit> PendingEdits::next() {
  if (edit_) return std::exchange(edit_, std::nullopt);
  while (at_ < text_.size()) {
    char32_t c = 0;
    const std::size_t n = utf8::decode(std::string_view(text_).substr(at_), c);
    if (n == 0) {
      ++at_;  // a broken sequence stands for no character
      continue;
    }
    at_ += n;
    if (pasted_ && (c == U'\n' || c == U'\r')) {
      if (c == U'\r' && at_ < text_.size() && text_[at_] == '\n') ++at_;
      return Edit::end_line();
    }
    if (c < 0x20 || c == 0x7F) continue;
    if (const auto byte = cp1252::from_unicode(c)) return Edit::character(*byte);
  }
  return std::nullopt;
}

KeyAction TypedInput::key_down(const SDL_KeyboardEvent& key) {
  shortcut_held_ = is_shortcut(key.keysym.mod);
  const KeyAction action = key_action(key.keysym.sym, key.keysym.scancode, key.keysym.mod);
  if (action.kind != KeyAction::Kind::edit) return action;
  queue_.emplace_back(action.edit);
  return {};
}

void TypedInput::typed(std::string_view utf8) {
  if (!shortcut_held_) queue_.emplace_back(std::string(utf8), false);
}

void TypedInput::pasted(std::string text) { queue_.emplace_back(std::move(text), true); }

std::optional<Edit> TypedInput::next() {
  while (!queue_.empty()) {
    if (auto e = queue_.front().next()) return e;
    queue_.pop_front();
  }
  return std::nullopt;
}

void TypedInput::drop() { queue_.clear(); }

}  // namespace console::window_keys
