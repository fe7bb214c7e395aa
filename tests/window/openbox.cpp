#include "openbox.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "../run_command.hpp"

namespace window_test {
namespace {

// Whether a window manager has said on the root window that it manages the screen.
bool managed(Display* d) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool found =
      XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False),
                         0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      count == 1;
  if (data != nullptr) XFree(data);
  return found;
}

// Whether the window manager maps windows yet: a window of the test's own, once mapped,
// becomes viewable only when the manager has taken the request. Openbox says it manages
// the screen before it takes requests, and the game's window asked for in between would
// never be mapped: the game then gives the display up as one that does not answer.
bool maps_windows(Display* d, Window probe) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(d, probe, &attributes) != 0 && attributes.map_state == IsViewable;
}

}  // namespace

Openbox::Openbox(const XServer& server) {
  pid_ = testing_console::start_quietly(
      {"openbox", "--sm-disable"},
      {"DISPLAY=" + server.display(), "HOME=" + home_.path().string(), "PATH=/usr/bin:/bin"});
  if (pid_ < 0) throw std::runtime_error("fork");
  Display* d = XOpenDisplay(server.display().c_str());
  if (d == nullptr) throw std::runtime_error("cannot connect to " + server.display());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!managed(d)) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > deadline) {
      XCloseDisplay(d);
      throw std::runtime_error("openbox did not start (is the openbox package installed?)");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A request that comes while it is still starting is lost for good: a window asked
  // for then is never mapped. Probes are asked for until one is.
  for (;;) {
    const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(d, probe);
    XSync(d, False);
    const auto given_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!maps_windows(d, probe) && std::chrono::steady_clock::now() < given_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool mapped = maps_windows(d, probe);
    XDestroyWindow(d, probe);
    if (mapped) break;
    if (std::chrono::steady_clock::now() > deadline) {
      XCloseDisplay(d);
      throw std::runtime_error("openbox maps no window");
    }
  }
  XCloseDisplay(d);
}

Openbox::~Openbox() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace window_test
