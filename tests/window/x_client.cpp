/*
 * Watches and drives windows over one Xlib connection, with file-local helpers for properties, the
 * window tree and colours under the class's methods. The constructor sets the error handler,
 * checks for XTEST and XKB and asks for bell and window-creation events, which wait in the
 * connection's queue until a count is asked for. Windows are looked up anew at each question, as
 * they may vanish in between. Key events are only queued, so that several can go out together on a
 * flush; pointer, button and window requests wait for the server to have handled them.
 */
#include "x_client.hpp"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "console/utf8.hpp"

namespace window_test {
namespace {

// The keysym of a character: Latin-1 characters are their own, others have Unicode's.
KeySym keysym_of(char32_t c) {
  // The second form adds the code point to 0x01000000: è (U+00E8) stays 0xE8, while Ж (U+0416)
  // becomes 0x01000416.
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return c;
  return 0x01000000 | c;
}

// The raw bytes of a property, copied so that Xlib's buffer can be freed here. Empty when the
// window is gone, or the property is absent or of another type than asked for.
std::vector<unsigned char> property(Display* d, Window w, const char* name, Atom type) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned char> out;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 20, False, type, &actual,
                         &format, &count, &after, &data) == Success &&
      data != nullptr) {
    // Xlib hands items of format 32 over as C longs, 8 bytes each where long has 64 bits, so
    // counting 4 bytes an item would cut the data short there.
    const std::size_t bytes = format == 32 ? count * sizeof(long) : count * (format / 8);
    out.assign(data, data + bytes);
  }
  if (data != nullptr) XFree(data);
  return out;
}

std::vector<Window> children_of(Display* d, Window w) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  std::vector<Window> out;
  // A failed query leaves `children` null and the result empty, so a window that has just gone
  // looks like one without children.
  if (XQueryTree(d, w, &root, &parent, &children, &n) != 0) out.assign(children, children + n);
  if (children != nullptr) XFree(children);
  return out;
}

// The clients' windows: the root's children, and where a window manager has put them
// into frames of its own, the frames' children.
std::vector<Window> top_level_windows(Display* d) {
  std::vector<Window> out = children_of(d, DefaultRootWindow(d));
  // The count is taken before the loop because `out` grows inside it; only the root's own children
  // are looked into, one level deep.
  const std::size_t roots = out.size();
  for (std::size_t i = 0; i < roots; ++i) {
    const std::vector<Window> inner = children_of(d, out[i]);
    out.insert(out.end(), inner.begin(), inner.end());
  }
  return out;
}

// IsViewable asks more than being mapped: the ancestors must be mapped too, so a client inside a
// hidden frame does not count.
bool mapped(Display* d, Window w) {
  XWindowAttributes a;
  return XGetWindowAttributes(d, w, &a) != 0 && a.map_state == IsViewable;
}

std::optional<Window> window_of(Display* d, pid_t pid) {
  for (Window w : top_level_windows(d)) {
    const auto data = property(d, w, "_NET_WM_PID", XA_CARDINAL);
    // An absent property comes back empty; the check keeps the copy below from reading past the
    // end.
    if (data.size() < sizeof(long)) continue;
    long owner = 0;
    std::memcpy(&owner, data.data(), sizeof owner);
    if (owner == pid && mapped(d, w)) return w;
  }
  return std::nullopt;
}

// One colour of a true-colour pixel, by its mask, as 8 bits.
struct Channel {
  // Shifts the parameter, which hides the member of the same name, so the member keeps the whole
  // mask. For 0xF800 the first loop gives shift 11 and the second bits 5.
  explicit Channel(unsigned long mask) : mask(mask) {
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      ++shift;
    }
    for (; (mask & 1) != 0; mask >>= 1) ++bits;
  }
  std::uint32_t of(unsigned long pixel) const {
    // A mask of 0 would make `most` 0 below, and the division by it would fail.
    if (bits == 0) return 0;
    const unsigned long v = (pixel & mask) >> shift;
    if (bits >= 8) return static_cast<std::uint32_t>(v >> (bits - 8));
    const unsigned long most = (1ul << bits) - 1;
    // Scales to the full range and rounds to nearest: of 5 bits, 31 gives 7920 / 31 = 255 and 16
    // gives 4095 / 31 = 132.
    return static_cast<std::uint32_t>((v * 255 + most / 2) / most);
  }
  unsigned long mask;
  int shift = 0;
  int bits = 0;
};

// The game's windows come and go while the test looks at them: a window gone before
// the test asked about it has nothing to tell, and an image refused (the window
// changed its size meanwhile) is read again. Any other error is the X library's to
// report, as it would be without this.
XErrorHandler g_library_handler = nullptr;
// Returning lets the failed Xlib call come back to its caller with a null or zero result, which
// the callers turn into an empty answer or another try. Xlib has one handler for the whole
// process, so this covers every connection in it.
int on_error(Display* d, XErrorEvent* e) {
  if (e->request_code == X_GetImage || e->error_code == BadWindow) return 0;
  return g_library_handler(d, e);
}

}  // namespace

XClient::XClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
  if (display_ == nullptr) throw std::runtime_error("cannot connect to X display " + display);
  // Set once for all clients: a second call would get on_error itself back as the previous
  // handler, and on_error would then call itself without end.
  static const bool handled = [] {
    g_library_handler = XSetErrorHandler(on_error);
    return true;
  }();
  (void)handled;
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
    throw std::runtime_error("the X server has no XTEST");
  }
  int opcode = 0;
  // XKB takes the version this was built with in these two and writes the server's back. It also
  // sets xkb_event_, the event code that count_events() compares with.
  major = XkbMajorVersion;
  minor = XkbMinorVersion;
  if (!XkbQueryExtension(display_, &opcode, &xkb_event_, &error, &major, &minor)) {
    throw std::runtime_error("the X server has no XKB");
  }
  XkbSelectEvents(display_, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
  // On the root this reports CreateNotify for the root's direct children. The sync after it makes
  // sure the server has both selections before the constructor returns, so what happens later is
  // counted.
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  XSync(display_, False);
}

XClient::~XClient() { XCloseDisplay(display_); }

std::optional<WindowId> XClient::wait_for_window(pid_t pid, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // Looked for before the deadline is checked, so even a wait of zero gets one look.
    if (const auto w = window_of(display_, pid)) {
      // XTEST keys go to whichever window has the focus, so without this they could miss the game
      // where no window manager gives it.
      XSetInputFocus(display_, *w, RevertToParent, CurrentTime);
      XSync(display_, False);
      return *w;
    }
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool XClient::has_window(pid_t pid) { return window_of(display_, pid).has_value(); }

std::string XClient::title(WindowId w) {
  const auto data =
      property(display_, w, "_NET_WM_NAME", XInternAtom(display_, "UTF8_STRING", False));
  return std::string(data.begin(), data.end());
}

std::string XClient::wm_class(WindowId w) {
  const auto data = property(display_, w, "WM_CLASS", XA_STRING);
  const std::string both(data.begin(), data.end());
  const std::size_t nul = both.find('\0');
  // WM_CLASS holds two strings, each ended by a NUL: from "a\0B\0" this takes "B", as the C string
  // stops at the second NUL.
  return nul == std::string::npos ? "" : std::string(both.c_str() + nul + 1);
}

Image XClient::image(WindowId w) {
  // A window that changes its size between the two calls refuses the image: read again.
  XImage* x = nullptr;
  Size s;
  for (int tries = 0; x == nullptr && tries < 50; ++tries) {
    // Asked again on each try, since a stale size would be refused again. With 10 ms between them,
    // 50 tries last about half a second.
    s = size(w);
    x = XGetImage(display_, w, 0, 0, s.width, s.height, AllPlanes, ZPixmap);
    if (x == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (x == nullptr) throw std::runtime_error("XGetImage failed");
  XWindowAttributes a{};
  XGetWindowAttributes(display_, w, &a);
  const Channel red(a.visual->red_mask);
  const Channel green(a.visual->green_mask);
  const Channel blue(a.visual->blue_mask);
  // The least of the three, so 5 for a 5-6-5 screen although its green has 6.
  Image image{s.width, s.height, std::min({red.bits, green.bits, blue.bits}), {}};
  image.pixels.reserve(static_cast<std::size_t>(s.width) * s.height);
  for (int y = 0; y < s.height; ++y) {
    for (int xx = 0; xx < s.width; ++xx) {
      const unsigned long p = XGetPixel(x, xx, y);
      image.pixels.push_back(red.of(p) << 16 | green.of(p) << 8 | blue.of(p));
    }
  }
  XDestroyImage(x);
  return image;
}

Size XClient::size(WindowId w) {
  XWindowAttributes a;
  // A window that has gone has the size 0 x 0.
  if (XGetWindowAttributes(display_, w, &a) == 0) return {};
  return {a.width, a.height};
}

SizeHints XClient::size_hints(WindowId w) {
  XSizeHints hints{};
  long supplied = 0;
  XGetWMNormalHints(display_, w, &hints, &supplied);
  SizeHints out;
  // The flags tell which fields were set; a limit the window does not give stays 0 x 0.
  if (hints.flags & PMinSize) out.least = {hints.min_width, hints.min_height};
  if (hints.flags & PMaxSize) out.largest = {hints.max_width, hints.max_height};
  return out;
}

void XClient::resize(WindowId w, int width, int height) {
  XResizeWindow(display_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display_, False);
}

void XClient::move(WindowId w, int x, int y) {
  XMoveWindow(display_, w, x, y);
  XSync(display_, False);
}

void XClient::close(WindowId w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the message goes to the client that created the window. It only asks:
  // the window stays until its owner acts on it.
  XSendEvent(display_, w, False, NoEventMask, &e);
  XSync(display_, False);
}

void XClient::destroy(WindowId w) {
  XDestroyWindow(display_, w);
  XSync(display_, False);
}

void XClient::map_keys(const std::u32string& characters) {
  int least = 0;
  int most = 0;
  XDisplayKeycodes(display_, &least, &most);
  int per = 0;
  KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(least), most - least + 1, &per);
  int next = most;
  for (const char32_t c : characters) {
    const KeySym ks = keysym_of(c);
    if (XKeysymToKeycode(display_, ks) != 0) continue;
    // A key with no symbols at all, from the top of the map down.
    for (;; --next) {
      if (next < least) throw std::runtime_error("no free key for a character");
      bool free = true;
      // `map` has `per` symbols for each key code, starting at `least`: with 7 a key and a least
      // code of 8, those of code 10 begin at index 14.
      for (int i = 0; i < per; ++i) free = free && map[(next - least) * per + i] == NoSymbol;
      if (free) break;
    }
    // The same symbol with and without Shift, so type() finds it on the plain level and holds no
    // Shift.
    KeySym both[2] = {ks, ks};
    XChangeKeyboardMapping(display_, next, 2, both, 1);
    // `map` is the copy read at the start and still shows this key as free, so it must be stepped
    // over.
    --next;
  }
  XFree(map);
  XSync(display_, False);
}

void XClient::press(unsigned code, bool down) {
  XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
}

// Modifiers go down before the key and up after it, in reverse order, and nothing is flushed here.
void XClient::key_code(unsigned code, bool ctrl, bool shift) {
  const unsigned ctrl_code = XKeysymToKeycode(display_, XK_Control_L);
  const unsigned shift_code = XKeysymToKeycode(display_, XK_Shift_L);
  if (ctrl) press(ctrl_code, true);
  if (shift) press(shift_code, true);
  press(code, true);
  press(code, false);
  if (shift) press(shift_code, false);
  if (ctrl) press(ctrl_code, false);
}

void XClient::key(const std::string& name, bool ctrl, bool shift) {
  const KeySym ks = XStringToKeysym(name.c_str());
  const KeyCode code = ks == NoSymbol ? 0 : XKeysymToKeycode(display_, ks);
  // 0 is no key code in X, so it stands for both an unknown name and a symbol that no key has.
  if (code == 0) throw std::runtime_error("no key for " + name);
  key_code(code, ctrl, shift);
  flush();
}

void XClient::type(const std::string& utf8) {
  std::string_view rest(utf8);
  while (!rest.empty()) {
    char32_t c = 0;
    const std::size_t n = console::utf8::decode(rest, c);
    if (n == 0) throw std::runtime_error("type: text is not UTF-8");
    rest.remove_prefix(n);
    const KeySym ks = keysym_of(c);
    const KeyCode code = XKeysymToKeycode(display_, ks);
    if (code == 0) throw std::runtime_error("type: no key for a character; map_keys() first");
    // On a key with "a" and "A", "a" is the plain symbol and needs no Shift, while "A" differs
    // from it and does.
    const bool shift = XkbKeycodeToKeysym(display_, code, 0, 0) != ks;
    key_code(code, false, shift);
  }
  flush();
}

void XClient::flush() { XFlush(display_); }

void XClient::move_pointer(WindowId w, int x, int y) {
  int rx = 0;
  int ry = 0;
  Window child = 0;
  // XTEST moves the pointer in root coordinates, so the window's own are translated first.
  XTranslateCoordinates(display_, w, DefaultRootWindow(display_), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(display_, DefaultScreen(display_), rx, ry, CurrentTime);
  XSync(display_, False);
}

void XClient::button(int button, bool press) {
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), press ? True : False, CurrentTime);
  XSync(display_, False);
}

// The events this client asked for, counted as they come.
void XClient::count_events() {
  // The round trip brings in the events the server has sent so far; False keeps them in the queue
  // for the loop.
  XSync(display_, False);
  while (XPending(display_) > 0) {
    XEvent e;
    XNextEvent(display_, &e);
    if (e.type == CreateNotify) ++windows_made_;
    // All XKB events share one event code; the type inside tells a bell from the others.
    if (e.type == xkb_event_ && reinterpret_cast<const XkbAnyEvent&>(e).xkb_type == XkbBellNotify) {
      ++bells_;
    }
  }
}

int XClient::bells() {
  count_events();
  return bells_;
}

int XClient::windows_made() {
  count_events();
  return windows_made_;
}

void XClient::wheel(WindowId w, int x, int y, int notches) {
  move_pointer(w, x, y);
  // X reports the wheel as buttons 4 (up) and 5 (down), one press and release a notch: -3 clicks
  // button 5 three times, 0 only moves the pointer.
  const int b = notches > 0 ? 4 : 5;
  for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
    button(b, true);
    button(b, false);
  }
}

}  // namespace window_test
