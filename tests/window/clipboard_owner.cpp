/*
 * Takes the CLIPBOARD selection on an X connection of its own and answers requests from one event
 * loop, which the ServingThread runs until it is told to stop. A request gets the list of targets,
 * the whole text, or the start of an incremental transfer, whose pieces then follow the
 * requestor's property deletions. The loop writes the atomic flags and counters that the accessors
 * read from the test's thread.
 */
#include "clipboard_owner.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>

namespace window_test {

ClipboardOwner::ClipboardOwner(const std::string& display, std::string text, Serving serving)
    : display_(display),
      text_(std::move(text)),
      serving_(serving),
      thread_(
          [this](const std::atomic<bool>& stop, std::atomic<bool>& ready) { serve(stop, ready); },
          "the clipboard could not be taken") {}

void ClipboardOwner::serve(const std::atomic<bool>& stop, std::atomic<bool>& ready) {
  Display* d = XOpenDisplay(display_.c_str());
  // With ready left unset, the ServingThread constructor throws once its wait runs out.
  if (d == nullptr) return;
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom targets = XInternAtom(d, "TARGETS", False);
  const Atom incr = XInternAtom(d, "INCR", False);
  XSetSelectionOwner(d, clipboard, w, CurrentTime);
  XSync(d, False);
  // Asking the server back confirms the claim; ready takes the same value, so a claim that failed
  // fails the constructor too.
  owning_ = XGetSelectionOwner(d, clipboard) == w;
  ready = owning_.load();
  // A transfer in increments under way: where the next piece goes, and from where.
  struct Increments {
    Window requestor = 0;
    Atom property = 0;
    Atom type = 0;
    std::size_t at = 0;
    int pieces = 0;
    bool done = true;
  } increments;
  while (!stop) {
    if (XPending(d) == 0) {
      // The wait ends after 50 ms at most, so that stop is noticed even when no event comes.
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      poll(&p, 1, 50);
      continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == SelectionClear) taken_ = true;
    if (e.type == PropertyNotify && !increments.done &&
        e.xproperty.window == increments.requestor && e.xproperty.atom == increments.property &&
        e.xproperty.state == PropertyDelete) {
      // The requestor took the last piece: the next, or an empty one at the end.
      if (serving_.pieces_before_it_hangs > 0 &&
          increments.pieces++ == serving_.pieces_before_it_hangs) {
        // With pieces_before_it_hangs at 2, the first two deletions (the first is that of the INCR
        // property itself) bring a piece each; the third ends here, and served_ does not count the
        // transfer.
        increments.done = true;
        continue;
      }
      // For 10 bytes in increments of 4, n is 4, 4, 2 and then 0: the empty property tells the
      // requestor that the text is complete.
      const std::size_t n = std::min(serving_.increments_of, text_.size() - increments.at);
      XChangeProperty(d, increments.requestor, increments.property, increments.type, 8,
                      PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text_.data() + increments.at),
                      static_cast<int>(n));
      increments.at += n;
      if (n == 0) {
        increments.done = true;
        XSelectInput(d, increments.requestor, NoEventMask);
        ++served_;
      }
      XFlush(d);
      continue;
    }
    if (e.type != SelectionRequest) continue;
    ++asked_;
    if (!serving_.answers) continue;
    const XSelectionRequestEvent& r = e.xselectionrequest;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    // An old client may name no property; by convention the target atom then serves as one.
    reply.xselection.property = r.property != 0 ? r.property : r.target;
    if (r.target == targets) {
      const Atom offered[] = {targets, utf8, XA_STRING};
      XChangeProperty(d, r.requestor, reply.xselection.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), 3);
    } else if ((r.target == utf8 || r.target == XA_STRING) && serving_.increments_of > 0 &&
               text_.size() > serving_.increments_of) {
      // The size first, as INCR; the pieces follow as the requestor deletes each.
      XSelectInput(d, r.requestor, PropertyChangeMask);
      // Xlib takes data of format 32 as an array of long, even where a long has 64 bits.
      const long size = static_cast<long>(text_.size());
      XChangeProperty(d, r.requestor, reply.xselection.property, incr, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&size), 1);
      increments = {r.requestor, reply.xselection.property, r.target, 0, 0, false};
    } else if (r.target == utf8 || r.target == XA_STRING) {
      XChangeProperty(d, r.requestor, reply.xselection.property, r.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text_.data()),
                      static_cast<int>(text_.size()));
      ++served_;
    } else {
      // A reply without a property tells the requestor that the conversion is refused.
      reply.xselection.property = 0;
    }
    XSendEvent(d, r.requestor, False, NoEventMask, &reply);
    XFlush(d);
  }
  XDestroyWindow(d, w);
  XCloseDisplay(d);
}

}  // namespace window_test
