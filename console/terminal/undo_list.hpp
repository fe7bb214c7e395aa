#pragma once

#include <termios.h>

#include <functional>
#include <string>
#include <vector>

#include "signals.hpp"

namespace console::terminal {

// Every change made to the terminal, each with the way to put it back, undone in
// reverse order on every way out: the normal end, a set-up that fails halfway, exit()
// from anywhere, and a signal that ends the process. The last of these cannot run
// code of ours beyond write() and tcsetattr(), so each step also says what those must
// do in its place; the list keeps the signal handlers' copy up to date.
class UndoList {
 public:
  // Emergency bytes go to `out_fd`.
  explicit UndoList(int out_fd) : out_fd_(out_fd) {}
  ~UndoList() { run(); }
  UndoList(const UndoList&) = delete;
  UndoList& operator=(const UndoList&) = delete;

  // A change undone by `undo`, and in an emergency by sending `emergency_bytes`.
  void push(std::function<void()> undo, std::string emergency_bytes = {});
  // Terminal modes of `fd` to be set again; in an emergency they are set after all
  // the bytes have gone out.
  void push_modes(int fd, const termios& modes);

  // Undoes everything, last change first, once; later calls do nothing.
  void run();

 private:
  struct Step {
    std::function<void()> undo;
    std::string emergency_bytes;
  };

  void arm() const;

  int out_fd_;
  std::vector<Step> steps_;
  std::vector<EmergencyReset::Modes> modes_;
};

}  // namespace console::terminal
