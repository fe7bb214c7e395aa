#pragma once

#include <functional>
#include <string>
#include <vector>

#include "signals.hpp"

namespace console::terminal {

// Every change the back end makes to the terminal, each with the way to put it back,
// undone in reverse order on every way out: the normal end, exit() from anywhere, a
// signal that ends the process, and a suspension (SIGTSTP), after which the changes are
// made again. A signal handler cannot run code of ours beyond write(), poll() and
// tcsetattr(), so each change also says what those must do in its place; the list
// keeps the handlers' copy up to date, armed only while the terminal is held.
class UndoList {
 public:
  struct Change {
    std::function<void()> make = {};  // makes the change, the first time and after a suspension
    std::function<void()> undo = {};
    // Makes the change hold again after the process was stopped from outside, when the
    // shell may have undone it; empty: nothing to do.
    std::function<void()> reassert = {};
    std::string emergency_bytes = {};
    // The modes to set in an emergency, as they are when the terminal is taken.
    std::function<std::vector<EmergencyReset::Modes>()> emergency_modes = {};
  };

  // Emergency bytes go to `out_fd`.
  explicit UndoList(int out_fd) : out_fd_(out_fd) {}
  ~UndoList() { run(); }
  UndoList(const UndoList&) = delete;
  UndoList& operator=(const UndoList&) = delete;

  // Keeps a change; it is made now if the terminal is held.
  void push(Change change);
  bool held() const { return held_; }

  // Makes every change, first first (or makes them hold again, after let_go()): the
  // terminal is held from now on. Until the first of the bytes that make them has been
  // written (SignalHandlers::bytes_reached_terminal()), an emergency puts back the
  // modes only.
  void take();
  // Undoes every change, last first, and keeps them for take().
  void give_back();
  // The terminal was held by someone else for a while (we were stopped from outside):
  // every change is made to hold again.
  void reassert();
  // The terminal belongs to someone else now and nothing of ours is to be sent to it:
  // the changes stay as they are, and take() makes them again.
  void let_go();
  // Undoes every change, if the terminal is held, and forgets them all; later calls do
  // nothing.
  void run();

 private:
  void arm() const;

  int out_fd_;
  std::vector<Change> changes_;
  bool held_ = false;
  bool let_go_ = false;
};

}  // namespace console::terminal
