#pragma once

// An interactive bash in a tmux pane, with job control, for the tests where the game is
// stopped, continued and moved between the foreground and the background as a player's
// shell does it.

#include <signal.h>
#include <sys/types.h>

#include <string>

#include "tmux_driver.hpp"

namespace interactive_shell {

// bash as a player has it, without their startup files and history; its prompt is "$ ".
inline std::string command() {
  return "HISTFILE=/dev/null PS1='$ ' PROMPT_COMMAND= exec bash --norc --noprofile -i";
}

// The command line that runs the game `exe`, its pid written to the file pid in the
// pane's directory.
inline std::string game_line(const std::string& exe) {
  return "sh -c 'echo $$ > pid; exec \"$0\"' " + tmux_driver::shell_command({exe});
}

// Whether some row of what the pane shows begins with `text`.
inline bool shows_row_starting(const tmux_driver::Snapshot& s, const std::string& text) {
  for (const std::string& r : s.rows) {
    if (r.starts_with(text)) return true;
  }
  return false;
}

// Polls until a row of the pane begins with `text`.
inline bool pane_shows_row_starting(tmux_driver::Pane& pane, const std::string& text) {
  return shows_row_starting(
      pane.wait_until([&](const tmux_driver::Snapshot& s) { return shows_row_starting(s, text); }),
      text);
}

}  // namespace interactive_shell
