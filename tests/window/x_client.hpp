#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

// The test's own X client: finds the game's window, reads what it shows (the X
// server's own image call), its title and size hints, and acts on it as a player and a
// desktop would: keys and mouse through the XTEST extension, the polite close
// (WM_DELETE_WINDOW), resizes.
namespace window_test {

using WindowId = unsigned long;

// The pixels of a window, 0xRRGGBB each, row after row, from a window of
// `channel_bits` bits a colour (8 on a screen of 24 bits, 5 on one of 16).
struct Image {
  int width = 0;
  int height = 0;
  int channel_bits = 8;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// WM_NORMAL_HINTS: the least and the largest size the window allows.
struct SizeHints {
  Size least;
  Size largest;
};

class XClient {
 public:
  explicit XClient(const std::string& display);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  // The mapped top-level window that the process `pid` owns (its _NET_WM_PID), given
  // the keyboard focus; nullopt if none is there within `wait`.
  std::optional<WindowId> wait_for_window(pid_t pid, std::chrono::milliseconds wait);
  // Whether any window of the process is mapped.
  bool has_window(pid_t pid);

  std::string title(WindowId w);     // _NET_WM_NAME
  std::string wm_class(WindowId w);  // its class, the second string of WM_CLASS
  Image image(WindowId w);
  Size size(WindowId w);
  SizeHints size_hints(WindowId w);

  void resize(WindowId w, int width, int height);
  void move(WindowId w, int x, int y);
  // WM_DELETE_WINDOW, as the close button of a window manager sends it.
  void close(WindowId w);
  // The window destroyed under its owner, as another program may do.
  void destroy(WindowId w);

  // Gives each character a key of the keyboard before the game starts, for characters
  // the server's keyboard map does not have (è, €, Ж...).
  void map_keys(const std::u32string& characters);
  // Presses and releases a key named as in <X11/keysymdef.h> without XK_ ("Return",
  // "BackSpace", "KP_Enter", "Pause", "z"), with Ctrl or Shift held.
  void key(const std::string& name, bool ctrl = false, bool shift = false);
  // Types UTF-8 text, one key for each character, Shift where the map wants it.
  void type(const std::string& utf8);
  // Sends what has been queued; events queued without a flush go out at once together.
  void flush();

  // The pointer to (x, y) of the window, with a button pressed or released there.
  void move_pointer(WindowId w, int x, int y);
  void button(int button, bool press);
  // Wheel notches at (x, y): up when `notches` is positive.
  void wheel(WindowId w, int x, int y, int notches);

  // How many times the bell has rung on the display since this client connected.
  int bells();
  // How many top-level windows have been made on the display since then.
  int windows_made();

 private:
  void key_code(unsigned code, bool ctrl, bool shift);
  void count_events();
  void press(unsigned code, bool down);

  _XDisplay* display_;
  int xkb_event_ = 0;
  int bells_ = 0;
  int windows_made_ = 0;
};

}  // namespace window_test
