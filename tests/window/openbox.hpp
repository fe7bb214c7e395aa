#pragma once

#include <sys/types.h>

#include "tmux_driver.hpp"
#include "x_server.hpp"

// Debian's openbox managing the test's X server: a small window manager that frames
// windows and places them where they ask to be, as desktops do. Gone with this object.
namespace window_test {

class Openbox {
 public:
  // Once it manages the screen (it names itself on the root window).
  explicit Openbox(const XServer& server);
  ~Openbox();
  Openbox(const Openbox&) = delete;
  Openbox& operator=(const Openbox&) = delete;

 private:
  tmux_driver::TempDir home_;  // no settings of the user's
  pid_t pid_ = -1;
};

}  // namespace window_test
