#pragma once

#include <signal.h>

#include <cstddef>
#include <vector>

// Handlers put in place of the actions a process had, which are saved and put back,
// last first, when this goes. A signal that the process ignored when it started stays
// ignored (nohup, a job started in the background by a shell without job control),
// unless the caller says it must be taken all the same.
namespace console::posix {

class SavedActions {
 public:
  SavedActions() = default;
  ~SavedActions();
  SavedActions(const SavedActions&) = delete;
  SavedActions& operator=(const SavedActions&) = delete;

  enum class IfIgnored { stays_ignored, taken };
  // Puts `action` in place for `sig`, in one call that also reads the action it
  // replaces. Says whether `action` is in place: not for a signal that refuses a
  // handler, nor for one that stays ignored.
  bool take(int sig, const struct sigaction& action,
            IfIgnored if_ignored = IfIgnored::stays_ignored);
  // Room for `signals` actions at once, for a caller that takes many.
  void reserve(std::size_t signals) { saved_.reserve(signals); }

 private:
  struct Saved {
    int sig;
    struct sigaction action;
  };
  std::vector<Saved> saved_;
};

}  // namespace console::posix
