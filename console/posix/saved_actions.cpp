#include "saved_actions.hpp"

namespace console::posix {

bool SavedActions::take(int sig, void (*handler)(int), int flags, IfIgnored if_ignored,
                        const sigset_t* mask) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  if (mask != nullptr) {
    sa.sa_mask = *mask;
  } else {
    sigemptyset(&sa.sa_mask);
  }
  sa.sa_flags = flags;
  Saved saved{sig, {}};
  if (sigaction(sig, &sa, &saved.action) != 0) return false;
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
