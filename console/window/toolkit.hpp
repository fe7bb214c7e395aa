#pragma once

#include <optional>
#include <string>

#include "setup_problem.hpp"
#include "wayland_start_guard.hpp"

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
  // screen saver to the program. The video is the one place that decides which driver
  // the window has: each of video_drivers_to_try() in turn, its display looked at first
  // (X11 and Wayland), until one starts on a display that shows windows. nullopt once
  // they run; otherwise every driver's reason.
  std::optional<SetupProblem> start();
  // The video driver that the toolkit took ("x11", "wayland").
  const char* driver() const;
  // Stops what runs, as going does.
  void stop();
  // Leaves the toolkit's video as it is from now on.
  void abandon() { abandoned_ = true; }

 private:
  // The video on `driver` alone, once its display has answered.
  std::optional<SetupProblem> start_video(const std::string& driver);

  bool video_ = false;
  bool fonts_ = false;
  bool abandoned_ = false;
  // For as long as the video runs on Wayland.
  std::optional<WaylandStartGuard> wayland_guard_;
};

}  // namespace console::window
