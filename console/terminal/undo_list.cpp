#include "undo_list.hpp"

#include <utility>

namespace console::terminal {

void UndoList::push(std::function<void()> undo, std::string emergency_bytes) {
  steps_.push_back({std::move(undo), std::move(emergency_bytes)});
  arm();
}

void UndoList::push_modes(int fd, const termios& modes) {
  modes_.push_back({fd, modes});
  steps_.push_back({[fd, modes] { tcsetattr(fd, TCSADRAIN, &modes); }, {}});
  arm();
}

void UndoList::run() {
  if (steps_.empty()) return;
  SignalHandlers::disarm_emergency();
  // Taken out first, so that an undo that ends up here again finds nothing to do.
  std::vector<Step> steps = std::exchange(steps_, {});
  modes_.clear();
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) it->undo();
}

void UndoList::arm() const {
  EmergencyReset reset;
  reset.out_fd = out_fd_;
  for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) reset.bytes += it->emergency_bytes;
  reset.modes.assign(modes_.rbegin(), modes_.rend());
  SignalHandlers::arm_emergency(std::move(reset));
}

}  // namespace console::terminal
