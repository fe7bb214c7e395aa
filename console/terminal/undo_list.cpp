#include "undo_list.hpp"

#include <utility>

namespace console::terminal {

void UndoList::push(Change change) {
  changes_.push_back(std::move(change));
  if (!held_) return;
  arm();
  if (changes_.back().make) changes_.back().make();
}

void UndoList::take() {
  if (held_) return;
  held_ = true;
  // Armed before the first change, so that a signal on the way puts back all of them.
  SignalHandlers::bytes_reached_terminal(false);
  arm();
  // Changes that were let go are still there, and only need to hold again.
  const bool again = std::exchange(let_go_, false);
  for (Change& c : changes_) {
    const std::function<void()>& f = again ? c.reassert : c.make;
    if (f) f();
  }
}

void UndoList::give_back() {
  if (!held_) return;
  for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
    if (it->undo) it->undo();
  }
  held_ = false;
  SignalHandlers::disarm_emergency();
}

void UndoList::reassert() {
  if (!held_) {
    take();
    return;
  }
  for (Change& c : changes_) {
    if (c.reassert) c.reassert();
  }
}

void UndoList::let_go() {
  if (!held_) return;
  held_ = false;
  let_go_ = true;
  SignalHandlers::disarm_emergency();
}

void UndoList::run() {
  give_back();
  changes_.clear();
}

void UndoList::arm() const {
  EmergencyReset reset;
  reset.out_fd = out_fd_;
  for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
    reset.bytes += it->emergency_bytes;
    if (!it->emergency_modes) continue;
    const std::vector<EmergencyReset::Modes> modes = it->emergency_modes();
    reset.modes.insert(reset.modes.end(), modes.begin(), modes.end());
  }
  SignalHandlers::arm_emergency(std::move(reset));
}

}  // namespace console::terminal
