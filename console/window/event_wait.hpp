#pragma once

#include "display_link.hpp"
#include "sdl.hpp"
#include "window_signals.hpp"

namespace console::window {

enum class Woke {
  event,
  time_up,
  ended,        // SIGHUP or SIGTERM
  interrupted,  // SIGINT
  display_lost,
};

// Sleeps until the window has an event, a signal has come, the display has gone, or
// `timeout_ms` have passed (< 0: no end). The toolkit's own wait cannot also watch the
// signal pipe: a signal that came between its last look at the queue and its sleep
// would go unseen until the next event. So the queue is filled with the toolkit's pump,
// and the sleep is one poll() on the display's descriptor and the pipe together.
Woke wait_for_event(DisplayLink& display, SignalWatch& signals, SDL_Event& event, int timeout_ms);

}  // namespace console::window
