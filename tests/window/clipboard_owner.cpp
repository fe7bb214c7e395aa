#include "clipboard_owner.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <stdexcept>

namespace window_test {

ClipboardOwner::ClipboardOwner(const std::string& display, std::string text)
    : display_(display), text_(std::move(text)), thread_([this] { serve(); }) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!owning_) {
    if (std::chrono::steady_clock::now() > deadline) {
      stop_ = true;
      thread_.join();
      throw std::runtime_error("the clipboard could not be taken");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

ClipboardOwner::~ClipboardOwner() {
  stop_ = true;
  thread_.join();
}

void ClipboardOwner::serve() {
  Display* d = XOpenDisplay(display_.c_str());
  if (d == nullptr) return;
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom targets = XInternAtom(d, "TARGETS", False);
  XSetSelectionOwner(d, clipboard, w, CurrentTime);
  XSync(d, False);
  owning_ = XGetSelectionOwner(d, clipboard) == w;
  while (!stop_) {
    if (XPending(d) == 0) {
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      poll(&p, 1, 50);
      continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != SelectionRequest) continue;
    const XSelectionRequestEvent& r = e.xselectionrequest;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    reply.xselection.property = r.property != 0 ? r.property : r.target;
    if (r.target == targets) {
      const Atom offered[] = {targets, utf8, XA_STRING};
      XChangeProperty(d, r.requestor, reply.xselection.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), 3);
    } else if (r.target == utf8 || r.target == XA_STRING) {
      XChangeProperty(d, r.requestor, reply.xselection.property, r.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text_.data()),
                      static_cast<int>(text_.size()));
      ++served_;
    } else {
      reply.xselection.property = 0;
    }
    XSendEvent(d, r.requestor, False, NoEventMask, &reply);
    XFlush(d);
  }
  XDestroyWindow(d, w);
  XCloseDisplay(d);
}

}  // namespace window_test
