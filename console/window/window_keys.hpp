#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/line_editor.hpp"
#include "sdl.hpp"

// What the window's keys and text mean to the console. The toolkit hands over key
// presses (named keys, with the modifiers held) and, separately, the text that the
// keyboard, dead keys, compose or an input method made of them.
namespace console::window_keys {

struct KeyAction {
  enum class Kind {
    nothing,
    edit,        // `edit` acts on the line
    paste,       // the clipboard's text is typed
    bigger,      // the font one step larger, Ctrl+plus
    smaller,     // one step smaller, Ctrl+minus
    usual_size,  // back to the desktop's size, Ctrl+0
  };
  Kind kind = Kind::nothing;
  Edit edit{};
  friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

// Enter and the keypad's Enter end the line, Backspace erases, Ctrl+Z and Ctrl+D end
// input, Ctrl+C and the Pause/Break key (with or without Ctrl) break off, Ctrl+V and
// Shift+Insert paste. Text keys are not here: their text comes as text.
KeyAction key_action(SDL_Keycode key, SDL_Scancode scancode, Uint16 mod);

// The edits that a key or a run of text stands for, taken one at a time. In text, a
// character Windows-1252 has is that character, any other is ignored. Pasted text also
// holds line ends, which type Enter (CR LF being one); every other control is ignored
// there as when typed.
class PendingEdits {
 public:
  explicit PendingEdits(Edit edit) : edit_(edit) {}
  PendingEdits(std::string text, bool pasted) : text_(std::move(text)), pasted_(pasted) {}
  std::optional<Edit> next();

 private:
  std::optional<Edit> edit_;
  std::string text_;
  std::size_t at_ = 0;
  bool pasted_ = false;
};

// Everything the player has typed and the game has not yet taken, in order: single
// edits from keys and runs of text, decoded only as they are taken, so that a large
// paste costs no more memory than its text.
class TypedInput {
 public:
  // A key press. Returns what the window itself does with it (paste, a size) or nothing;
  // an edit goes into the queue.
  KeyAction key_down(const SDL_KeyboardEvent& key);
  // Text the keyboard typed. The text of a press that was a Ctrl shortcut is not
  // typing: Ctrl+plus must not also type a plus.
  void typed(std::string_view utf8);
  void pasted(std::string text);
  std::optional<Edit> next();
  void drop();

 private:
  std::deque<PendingEdits> queue_;
  bool shortcut_held_ = false;
};

}  // namespace console::window_keys
