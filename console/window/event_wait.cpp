#include "event_wait.hpp"

#include <errno.h>
#include <poll.h>

#include <chrono>

#include "console/posix/poll_deadline.hpp"
#include "exit_deadlines.hpp"

namespace console::window {
namespace {

using Clock = std::chrono::steady_clock;

bool take(SDL_Event& event) {
  return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

// The toolkit reads what the display has sent into its queue.
void pump() {
  const ExitDeadlines::DisplayCall call;
  SDL_PumpEvents();
}

}  // namespace

Woke wait_for_event(DisplayLink& display, SignalWatch& signals, SDL_Event& event, int timeout_ms) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (signals.ended()) return Woke::ended;
    if (signals.take_interrupt()) return Woke::interrupted;
    // Events already in the toolkit's queue come first; the display is read only when
    // they are used up, so that a burst of keys waits in the connection, not in a queue
    // that could fill; unless the connection cannot hold them.
    // Where the connection cannot hold them, the first pump has just read it: a second
    // would find nothing new.
    const bool pumped_first = !display.holds_unread_events();
    if (pumped_first) pump();
    if (take(event)) return Woke::event;
    if (display.lost()) return Woke::display_lost;
    if (!pumped_first) {
      pump();
      if (take(event)) return Woke::event;
      if (display.lost()) return Woke::display_lost;
    }

    int wait_ms = -1;
    if (timeout_ms >= 0) {
      wait_ms = posix::poll_ms_until(deadline);
      if (wait_ms == 0) return Woke::time_up;
    }
    display.flush();
    pollfd fds[2] = {{display.fd(), POLLIN, 0}, {signals.fd(), POLLIN, 0}};
    if (poll(fds, 2, wait_ms) < 0 && errno != EINTR) {
      display.mark_lost();
      continue;
    }
    if (fds[1].revents & POLLIN) signals.drain();
    // A connection that has closed stays readable: the pump reads its end and the link
    // says so; should it not, the wait must not spin on it.
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      pump();
      display.mark_lost();
    }
  }
}

}  // namespace console::window
