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
  XCloseDisplay(d);
}

Openbox::~Openbox() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace window_test
