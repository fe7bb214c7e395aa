// The window: from exec until the frame with the opening text is on the X server, and
// from a key sent to the window until the frame with its echo is there; each against a
// minimal SDL program that opens a window of the same size and draws the same text
// (bench/window_baseline.cpp). All on an X server of the runner's own (Xvfb), read
// back with the server's own image call.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <thread>

#include "common.hpp"
#include "process.hpp"
#include "report.hpp"
#include "samples.hpp"
#include "setup.hpp"
#include "x_server.hpp"

namespace bench {
namespace {

constexpr int kKeys = 200;

// An X server of the runner's own (the window tests' Xvfb), and the runner's one
// connection to it, through which it finds, reads and types into the windows.
class Xvfb {
 public:
  Xvfb() : server_(1280, 1024), display_(XOpenDisplay(server_.display().c_str())) {
    if (display_ == nullptr) fail("cannot connect to " + server_.display());
  }
  ~Xvfb() { XCloseDisplay(display_); }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  Display* display() const { return display_; }
  const std::string& name() const { return server_.display(); }

 private:
  window_test::XServer server_;
  Display* display_;
};

// The mapped top-level window of the process, if there is one yet.
std::optional<Window> window_of(Display* d, pid_t pid) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  std::optional<Window> found;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n) == 0) return found;
  const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
  for (unsigned int i = 0; i < n && !found; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && count == 1 && *reinterpret_cast<long*>(data) == pid) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, children[i], &a) != 0 && a.map_state == IsViewable) {
        found = children[i];
      }
    }
    if (data != nullptr) XFree(data);
  }
  if (children != nullptr) XFree(children);
  return found;
}

// The pixels of a part of the window, as the server has them.
std::string pixels(Display* d, Window w, int x, int y, int width, int height) {
  XImage* image = XGetImage(d, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  std::string out(image->data, static_cast<std::size_t>(image->bytes_per_line) * height);
  XDestroyImage(image);
  return out;
}

struct Program {
  std::vector<std::string> argv;
  std::string name;
};

// The window's text area: 80x20 cells of the opening text, the cursor's row left out,
// since the game's cursor blinks there.
constexpr int kCellW = 10;
constexpr int kCellH = 19;
std::string opening_area(Display* d, Window w) {
  return pixels(d, w, 0, 0, 80 * kCellW, 19 * kCellH);
}

struct Started {
  pid_t pid;
  Window window;
  double us;
};

// Starts the program and waits until its window shows `frame` (or, with an empty
// frame, until it has stopped changing, which gives the frame for the runs after).
Started start(const Xvfb& x, const Program& p, std::string& frame) {
  setenv("DISPLAY", x.name().c_str(), 1);
  const Clock::time_point begin = Clock::now();
  const pid_t pid = spawn(p.argv, {dev_null(), dev_null(), -1, {}});
  std::optional<Window> w;
  std::string last;
  Clock::time_point same_since = Clock::now();
  for (;;) {
    if (Clock::now() - begin > std::chrono::seconds(20)) fail(p.name + ": no opening frame");
    if (!w) w = window_of(x.display(), pid);
    if (w) {
      const std::string now = opening_area(x.display(), *w);
      if (!frame.empty() && now == frame) return {pid, *w, micros(Clock::now() - begin)};
      if (frame.empty()) {
        if (now != last) {
          last = now;
          same_since = Clock::now();
        } else if (Clock::now() - same_since > std::chrono::milliseconds(500)) {
          frame = now;
          return {pid, *w, micros(Clock::now() - begin)};
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void close_window(const Xvfb& x, Started& s) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = s.window;
  e.xclient.message_type = XInternAtom(x.display(), "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(x.display(), "WM_DELETE_WINDOW", False));
  XSendEvent(x.display(), s.window, False, NoEventMask, &e);
  XSync(x.display(), False);
  reap(s.pid);
}

void key(Display* d, const char* name) {
  const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(name));
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XFlush(d);
}

// The median time from a key to the frame whose cell at (row, 0) shows it, over keys
// that alternate a 1 and Backspace; the top half of the cell, above where a cursor is.
double key_latency(const Xvfb& x, const Started& s, int row, const std::string& name) {
  Display* d = x.display();
  XSetInputFocus(d, s.window, RevertToParent, CurrentTime);
  XSync(d, False);
  const auto cell = [&] { return pixels(d, s.window, 0, row * kCellH, kCellW, kCellH / 2); };
  const std::string blank = cell();
  key(d, "1");
  std::string one;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
  while ((one = cell()) == blank) {
    if (Clock::now() > deadline) fail(name + ": no echo of a key");
  }
  std::vector<double> us;
  for (int i = 0; i < kKeys; ++i) {
    // From a 1 to a blank with Backspace, and back with a 1.
    const bool erase = i % 2 == 0;
    const std::string& after = erase ? blank : one;
    const Clock::time_point sent = Clock::now();
    key(d, erase ? "BackSpace" : "1");
    while (cell() != after) {
      if (Clock::now() - sent > std::chrono::seconds(5)) fail(name + ": no echo of a key");
    }
    us.push_back(micros(Clock::now() - sent));
  }
  return median(us);
}

}  // namespace

void window_figures(const Setup& s) {
  Xvfb x;
  // The opening text as the game prints it in a pipe, for the baseline to draw.
  const std::string opening_file = s.scratch("opening.txt");
  {
    const int out = open(opening_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = spawn({s.gamberi}, {dev_null(), out, dev_null(), {}});
    reap(pid);
    close(out);
  }
  const Program game{{s.gamberi, "--window"}, "gamberi"};
  const Program baseline{{s.tool("window_baseline"), opening_file}, "window_baseline"};

  std::string game_frame;
  std::string baseline_frame;
  Samples game_start;
  Samples baseline_start;
  // The first run of each learns its frame; the runs after are measured in turn.
  for (int run = -1; run < s.runs; ++run) {
    Started g = start(x, game, game_frame);
    close_window(x, g);
    Started b = start(x, baseline, baseline_frame);
    close_window(x, b);
    if (run >= 0) {
      game_start.add(g.us);
      baseline_start.add(b.us);
    }
  }
  report("Window start-up: exec until the frame with the opening text", game_start.time(),
         "a minimal SDL program drawing the same text", baseline_start.time(), ratio_at_most(1.5));

  // Keys: the game at its first stake question, whose answer goes on row 9; the
  // baseline echoes on the row after its text.
  Started g = start(x, game, game_frame);
  key(x.display(), "Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double game_keys = key_latency(x, g, 8, "gamberi");
  close_window(x, g);
  Started b = start(x, baseline, baseline_frame);
  const double baseline_keys = key_latency(x, b, 20, "window_baseline");
  close_window(x, b);
  report("Window: key sent until the frame with its echo, median of " + std::to_string(kKeys),
         {game_keys, "us"}, "the minimal SDL program", {baseline_keys, "us"}, ratio_at_most(1.5));
}

}  // namespace bench
