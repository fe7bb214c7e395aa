#pragma once

#include <sys/types.h>

#include <string>

// An X server of the test's own: Xvfb on a display number it picks itself, gone with
// this object. Nothing relies on a server that was running before.
namespace window_test {

class XServer {
 public:
  // A screen of width x height pixels, `depth` bits deep. `resources`, if given, is put
  // on the root window as RESOURCE_MANAGER before any client connects (Xft.dpi...).
  explicit XServer(int width = 1600, int height = 1200, const std::string& resources = "",
                   int depth = 24);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // ":N", for DISPLAY.
  const std::string& display() const { return display_; }
  // The server goes away at once, as a crashed one does.
  void kill();
  // The server stops answering, as a hung one does, until it is resumed; the server
  // goes on by itself before it is taken down.
  void stop();
  void resume();

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace window_test
