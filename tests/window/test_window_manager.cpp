/*
 * Acts as the screen's window manager: map requests are granted at once, while configure requests
 * wait in a queue until delay_ has passed and are then granted with their size cut to room_. One
 * thread does both, on its own connection.
 */
#include "test_window_manager.hpp"

#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <deque>

namespace window_test {

TestWindowManager::TestWindowManager(const std::string& display, std::chrono::milliseconds delay,
                                     Room room)
    : display_(display),
      delay_(delay),
      room_(room),
      thread_(
          [this](const std::atomic<bool>& stop, std::atomic<bool>& ready) { serve(stop, ready); },
          "the window manager could not take the screen") {}

void TestWindowManager::serve(const std::atomic<bool>& stop, std::atomic<bool>& ready) {
  using Clock = std::chrono::steady_clock;
  Display* d = XOpenDisplay(display_.c_str());
  if (d == nullptr) return;
  // The server lets one client at a time select this on the root window; from then on, other
  // clients' map and configure calls arrive here as requests.
  XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask);
  XSync(d, False);
  ready = true;
  struct Granted {
    Clock::time_point due;
    XConfigureRequestEvent request;
  };
  std::deque<Granted> waiting;
  while (!stop) {
    // The delay is the same for all, so the queue is in order of due time and looking at the front
    // is enough.
    while (!waiting.empty() && waiting.front().due <= Clock::now()) {
      const XConfigureRequestEvent& r = waiting.front().request;
      XWindowChanges changes{};
      changes.x = r.x;
      changes.y = r.y;
      // In a room 800 wide, a request for 1000 gets 800 and one for 500 stays; value_mask limits
      // the change to the fields that were asked for.
      changes.width = std::min(r.width, room_.width);
      changes.height = std::min(r.height, room_.height);
      changes.border_width = r.border_width;
      changes.sibling = r.above;
      changes.stack_mode = r.detail;
      XConfigureWindow(d, r.window, static_cast<unsigned>(r.value_mask), &changes);
      XFlush(d);
      waiting.pop_front();
    }
    if (XPending(d) == 0) {
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      // The short wait lets the loop come back for requests that fall due while no event arrives.
      poll(&p, 1, 5);
      continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapRequest) {
      XMapWindow(d, e.xmaprequest.window);
      XFlush(d);
    } else if (e.type == ConfigureRequest) {
      waiting.push_back({Clock::now() + delay_, e.xconfigurerequest});
    }
  }
  XCloseDisplay(d);
}

}  // namespace window_test
