#pragma once

#include <optional>

#include "console/screen.hpp"
#include "layout.hpp"
#include "scroll_bars.hpp"
#include "sdl.hpp"

namespace console::window {

// What a mouse event does to the view: the wheel scrolls it (across with Shift), the
// left button pages and drags on the bars. The view's new origin, when it moves.
std::optional<Screen::Position> view_after_mouse(const SDL_Event& event, ScrollBars& bars,
                                                 const Layout& layout, const Screen& model,
                                                 CellSize cell);

}  // namespace console::window
