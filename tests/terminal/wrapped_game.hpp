#pragma once

// The game run inside a shell that reads the terminal's state before and after it, for
// the tests that check how the game leaves the terminal.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tmux_driver.hpp"

namespace wrapped_game {

// Runs the game between two readings of the terminal's modes, in a shell that has set
// a title of its own and waits for Enter before it starts the game; the game's pid
// goes to the file pid, its exit status to status.
constexpr const char* kWrapper = R"(ulimit -c 0
stty -g > before
printf '\033]2;prima\007'
echo pronto
read go
sh -c 'echo $$ > pid; exec "$0"' "$1"
echo $? > status
stty -g > after
echo fine
exec sleep 600
)";

// The command line that runs the game under `script`, written to run.sh in `dir`, which
// gets the game as its argument.
inline std::string command(const tmux_driver::TempDir& dir, const char* script = kWrapper) {
  std::ofstream(dir.path() / "run.sh") << script;
  return tmux_driver::shell_command({"sh", "./run.sh", GAMBERI_EXE});
}

// What tmux knows of the terminal's state besides the modes.
constexpr const char* kTerminalState =
    "alternate=#{alternate_on} cursor=#{cursor_flag} keypad=#{keypad_flag} "
    "cursor-keys=#{keypad_cursor_flag} "
    "margins=#{scroll_region_upper},#{scroll_region_lower} title=#{pane_title}";

inline bool shows_row(const tmux_driver::Snapshot& s, const std::string& row) {
  for (const std::string& r : s.rows) {
    if (r == row) return true;
  }
  return false;
}

// Polls until the pane shows the row; says whether it did before the deadline.
inline bool pane_shows_row(tmux_driver::Pane& pane, const std::string& row) {
  return shows_row(
      pane.wait_until([&](const tmux_driver::Snapshot& s) { return shows_row(s, row); }), row);
}

// Once the game has ended: the wrapper's shell goes on, the game's status is
// `status`, and the terminal's modes and what tmux knows of its state are those found
// before the game (`state_before`).
inline void expect_left_as_found(tmux_driver::Pane& pane, const tmux_driver::TempDir& dir,
                                 const std::string& status, const std::string& state_before) {
  ASSERT_TRUE(pane_shows_row(pane, "fine"));
  EXPECT_EQ(dir.read("status"), status);
  EXPECT_FALSE(dir.read("before").empty());
  EXPECT_EQ(dir.read("after"), dir.read("before"));
  EXPECT_EQ(pane.format(kTerminalState), state_before);
}

}  // namespace wrapped_game
