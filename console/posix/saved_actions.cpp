#include "saved_actions.hpp"

namespace console::posix {

bool SavedActions::take(int sig, const struct sigaction& action, IfIgnored if_ignored) {
  Saved saved{sig, {}};
  if (sigaction(sig, &action, &saved.action) != 0) return false;
  // Put back at once: what came of the signal meanwhile is dropped, as it would have
  // been dropped ignored.
  const bool was_ignored =
      (saved.action.sa_flags & SA_SIGINFO) == 0 && saved.action.sa_handler == SIG_IGN;
  if (was_ignored && if_ignored == IfIgnored::stays_ignored) {
    sigaction(sig, &saved.action, nullptr);
    return false;
  }
  saved_.push_back(saved);
  return true;
}

SavedActions::~SavedActions() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    sigaction(it->sig, &it->action, nullptr);
  }
}

}  // namespace console::posix
