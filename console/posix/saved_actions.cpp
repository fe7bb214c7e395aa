#include "saved_actions.hpp"

namespace console::posix {

void SavedActions::take(int sig, void (*handler)(int), int flags, IfIgnored if_ignored) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  Saved saved{sig, {}};
  if (sigaction(sig, &sa, &saved.action) != 0) return;
  // Put back at once: what came of the signal meanwhile is dropped, as it would have
  // been dropped ignored.
  if (saved.action.sa_handler == SIG_IGN && if_ignored == IfIgnored::stays_ignored) {
    sigaction(sig, &saved.action, nullptr);
    return;
  }
  saved_.push_back(saved);
}

SavedActions::~SavedActions() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    sigaction(it->sig, &it->action, nullptr);
  }
}

}  // namespace console::posix
