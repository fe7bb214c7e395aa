#pragma once

#include <optional>

#include "setup_problem.hpp"

// The window toolkit's video and its font library, started for the window and stopped
// again when this goes, unless the display has gone: stopping the video would speak to
// the server again, on connections that nothing guards any more.
namespace console::window {

class Toolkit {
 public:
  Toolkit() = default;
  ~Toolkit() { stop(); }
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  // Starts both, with the toolkit told first to leave the signals, the quitting and the
  // screen saver to the program. nullopt once they run.
  std::optional<SetupProblem> start();
  // The video driver that the toolkit took ("x11", "wayland", ...).
  const char* driver() const;
  // Stops what runs, as going does.
  void stop();
  // Leaves the toolkit's video as it is from now on.
  void abandon() { abandoned_ = true; }

 private:
  bool video_ = false;
  bool fonts_ = false;
  bool abandoned_ = false;
};

}  // namespace console::window
