#include "x_clipboard.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <errno.h>
#include <poll.h>

#include <algorithm>
#include <optional>

#include "console/posix/poll_deadline.hpp"
#include "console/utf8.hpp"
#include "exit_deadlines.hpp"

namespace console::window {
namespace {

using Clock = std::chrono::steady_clock;

// Properties are read this many 32-bit units at a time.
constexpr long kPiece = 1 << 16;

Bool of_window(Display*, XEvent* e, XPointer window) {
  return e->xany.window == *reinterpret_cast<const Window*>(window) ? True : False;
}

// An input-only window of the read's own, for the owner to put the text on: its
// events are the read's, and none of the toolkit's is taken.
class Requestor {
 public:
  explicit Requestor(Display* d) : d_(d) {
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    window_ = XCreateWindow(d_, DefaultRootWindow(d_), -10, -10, 1, 1, 0, 0, InputOnly,
                            CopyFromParent, CWEventMask, &attributes);
  }
  // Its events that are still to come are dropped with it: they are no one's.
  ~Requestor() {
    const ExitDeadlines::DisplayCall call;
    XDestroyWindow(d_, window_);
    XSync(d_, False);
    XEvent e;
    while (XCheckIfEvent(d_, &e, of_window, reinterpret_cast<XPointer>(&window_))) {
    }
  }
  Requestor(const Requestor&) = delete;
  Requestor& operator=(const Requestor&) = delete;
  Window window() const { return window_; }

 private:
  Display* d_;
  Window window_;
};

// The requestor's events of one type (and for PropertyNotify, of one property).
struct Match {
  Window window;
  int type;
  Atom property;
};

Bool matches(Display*, XEvent* e, XPointer arg) {
  const Match& m = *reinterpret_cast<const Match*>(arg);
  if (e->type != m.type || e->xany.window != m.window) return False;
  return e->type != PropertyNotify || e->xproperty.atom == m.property;
}

// The next of the requestor's events that `match` describes and `wanted` takes, within
// `bound`; those it does not take on the way are dropped. The display is read, but
// nothing else is taken from it.
template <typename Wanted>
std::optional<XEvent> wait_for(Display* d, Match match, std::chrono::milliseconds bound,
                               Wanted wanted) {
  const Clock::time_point deadline = Clock::now() + bound;
  for (;;) {
    XEvent e;
    bool found = false;
    {
      const ExitDeadlines::DisplayCall call;
      while (!found && XCheckIfEvent(d, &e, matches, reinterpret_cast<XPointer>(&match))) {
        found = wanted(e);
      }
    }
    if (found) return e;
    const int left_ms = posix::poll_ms_until(deadline);
    if (left_ms == 0) return std::nullopt;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    if (poll(&p, 1, left_ms) < 0 && errno != EINTR) return std::nullopt;
  }
}

std::optional<XEvent> wait_for_property(Display* d, Window w, Atom property, int state,
                                        std::chrono::milliseconds bound) {
  return wait_for(d, {w, PropertyNotify, property}, bound,
                  [state](const XEvent& e) { return e.xproperty.state == state; });
}

struct Read {
  Atom type = None;
  bool full = false;  // more was there than a paste takes
};

// The property's value, appended to `text` as it is, and the property deleted.
Read take_property(Display* d, Window w, Atom property, std::string& text) {
  const ExitDeadlines::DisplayCall call;
  Read read;
  long offset = 0;
  for (;;) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, offset, kPiece, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) != Success) {
      break;
    }
    read.type = type;
    const std::size_t bytes = format == 8 ? count : 0;
    const std::size_t room = kMostPasted - std::min(kMostPasted, text.size());
    text.append(reinterpret_cast<const char*>(data), std::min(bytes, room));
    if (data != nullptr) XFree(data);
    if (bytes > room) read.full = true;
    if (after == 0 || read.full || format != 8) break;
    offset += kPiece;
  }
  XDeleteProperty(d, w, property);
  XFlush(d);
  return read;
}

// Latin-1, which STRING is, as UTF-8.
std::string utf8_of_latin1(const std::string& latin1) {
  std::string out;
  for (const unsigned char c : latin1) utf8::append(out, c);
  return out;
}

}  // namespace

ClipboardText read_x_clipboard(Display* d, std::chrono::milliseconds bound) {
  ClipboardText result;
  Atom clipboard = None;
  {
    const ExitDeadlines::DisplayCall call;
    clipboard = XInternAtom(d, "CLIPBOARD", False);
    if (XGetSelectionOwner(d, clipboard) == None) return result;
  }
  const Atom utf8_string = XInternAtom(d, "UTF8_STRING", False);
  const Atom incr = XInternAtom(d, "INCR", False);
  const Atom property = XInternAtom(d, "GAMBERI_PASTED", False);
  const Requestor requestor(d);
  const Window w = requestor.window();

  // UTF8_STRING first, STRING from an owner that has only that.
  for (const Atom target : {utf8_string, static_cast<Atom>(XA_STRING)}) {
    {
      const ExitDeadlines::DisplayCall call;
      XConvertSelection(d, clipboard, target, property, w, CurrentTime);
      XFlush(d);
    }
    const std::optional<XEvent> notified =
        wait_for(d, {w, SelectionNotify, None}, bound, [](const XEvent&) { return true; });
    if (!notified) {
      result.outcome = ClipboardText::Outcome::no_answer;
      return result;
    }
    if (notified->xselection.property == None) {
      result.outcome = ClipboardText::Outcome::refused;
      continue;
    }
    std::string text;
    Read read = take_property(d, w, property, text);
    if (read.type == incr) {
      // The owner puts the text there piece by piece, each once the last is deleted,
      // and an empty piece last. What was told of the property before the deletion
      // that starts it is no piece.
      text.clear();
      wait_for_property(d, w, property, PropertyDelete, bound);
      for (;;) {
        if (!wait_for_property(d, w, property, PropertyNewValue, bound)) {
          read.full = true;  // what came is what there is
          break;
        }
        const std::size_t before = text.size();
        read = take_property(d, w, property, text);
        if (text.size() == before || read.full) break;
      }
    }
    result.text = target == XA_STRING ? utf8_of_latin1(text) : std::move(text);
    result.outcome = read.full ? ClipboardText::Outcome::cut_short : ClipboardText::Outcome::whole;
    return result;
  }
  return result;
}

}  // namespace console::window
