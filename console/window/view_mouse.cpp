/*
 * Turns mouse events into a new origin for the view, which the caller has to apply. The wheel
 * needs no state of the bars, while a left press, the motions after it and the release go to the
 * same `bars` in that order.
 */
#include "view_mouse.hpp"

namespace console::window {

std::optional<Screen::Position> view_after_mouse(const SDL_Event& event, ScrollBars& bars,
                                                 const Layout& layout, const Screen& model,
                                                 CellSize cell) {
  switch (event.type) {
    case SDL_MOUSEWHEEL: {
      // A flipped wheel reports both axes with reversed signs, so a y of -1 becomes 1 again.
      const int flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
      const bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
      return ScrollBars::wheel(flip * event.wheel.x, flip * event.wheel.y, shift, model);
    }
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button != SDL_BUTTON_LEFT) return std::nullopt;
      return bars.press(event.button.x, event.button.y, layout, model, cell);
    case SDL_MOUSEMOTION:
      if ((event.motion.state & SDL_BUTTON_LMASK) == 0) return std::nullopt;
      return bars.drag(event.motion.x, event.motion.y, layout, model, cell);
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT) bars.release();
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace console::window
