#pragma once

#include <chrono>

#include "clipboard_text.hpp"

struct _XDisplay;

// The CLIPBOARD selection's text, read on the window's X connection as the selection
// protocol has it, large texts in increments (INCR) included. The toolkit's own read
// takes no increments (a text over some megabytes came as nothing), spins while it
// waits, and takes the clipboard over with an empty text when its owner does not
// answer in a second. This one sleeps in poll() while it waits, gives every step of
// the owner `bound`, never changes the clipboard, and leaves every other event to the
// toolkit.
namespace console::window {

inline constexpr std::chrono::milliseconds kClipboardAnswerBound{2000};

ClipboardText read_x_clipboard(_XDisplay* display, std::chrono::milliseconds bound);

}  // namespace console::window
