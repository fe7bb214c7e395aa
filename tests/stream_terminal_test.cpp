// Stream mode with a terminal on one side: standard input typed in a terminal and
// standard output a file (`gamberi > log`). The terminal's own line editing and job
// control apply, and its break keys break off the game with status 255: Ctrl+C and
// Ctrl+\ alike, never a core dump. A read the terminal refuses ends the input.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "interactive_shell.hpp"
#include "stream_case.hpp"
#include "tmux_driver.hpp"

namespace {

using stream_scene::kPrompt;
using stream_scene::kStakeQuestion;
using tmux_driver::eventually;
using tmux_driver::Pane;
using tmux_driver::Snapshot;
using tmux_driver::TempDir;

// The first turn's weather is bad: 4 shrimps inside earn 16, the 6 outside die.
constexpr const char* kFirstTurnOfFourAndSix = "Hai guadagnato 16 \xC2\xA3";

bool pane_shows(const Snapshot& s, const std::string& text) {
  for (const std::string& row : s.rows) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

// The status the shell reported for the game, or -1 while there is none.
int status_shown(const Snapshot& s) {
  for (const std::string& row : s.rows) {
    const std::size_t at = row.find("status=");
    if (at != std::string::npos && at + 7 < row.size() && std::isdigit(row[at + 7])) {
      return std::stoi(row.substr(at + 7));
    }
  }
  return -1;
}

// Keys typed, then what the game must have printed to its file, or the terminal must
// show, before the next step.
struct Step {
  std::vector<std::string> keys;
  std::string_view printed;
  std::string shown;
};

TEST(StreamTerminal, KeysOfTheTerminalActAsTheTerminalSays) {
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::string_view printed;  // in the game's file at the end
  } cases[] = {
      {"Ctrl+\\ breaks off the game", {{{"C-\\"}, "", ""}}, kPrompt},
      {"Ctrl+C breaks off the game",
       {{{"Enter"}, kStakeQuestion, ""}, {{"C-c"}, "", ""}},
       kStakeQuestion},
      {"Ctrl+D at the start of a line ends the input",
       {{{"Enter"}, kStakeQuestion, ""}, {{"C-d"}, "", ""}},
       kStakeQuestion},
      {"the terminal's Backspace erases",
       {{{"Enter"}, kStakeQuestion, ""},
        {{"7", "BSpace", "4 6", "Enter"}, kFirstTurnOfFourAndSix, ""},
        {{"C-\\"}, "", ""}},
       kFirstTurnOfFourAndSix},
      {"Ctrl+Z suspends the game, and fg brings it back",
       {{{"Enter"}, kStakeQuestion, ""},
        {{"C-z"}, "", "Stopped"},
        {{"fg", "Enter", "4 6", "Enter"}, kFirstTurnOfFourAndSix, ""},
        {{"C-c"}, "", ""}},
       kFirstTurnOfFourAndSix},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // A shell with job control, as a player has; no core file, whatever happens.
    Pane pane(interactive_shell::command(), 80, 25, dir.path());
    pane.keys({"ulimit -c 0", "Enter", tmux_driver::shell_command({GAMBERI_EXE}) + " > out.txt",
               "Enter"});
    ASSERT_TRUE(eventually([&] { return dir.read("out.txt").find(kPrompt) != std::string::npos; }));
    for (const Step& step : c.steps) {
      pane.keys(step.keys);
      if (!step.printed.empty()) {
        ASSERT_TRUE(eventually([&] {
          return dir.read("out.txt").find(step.printed) != std::string::npos;
        })) << "missing: "
            << step.printed << "\nprinted: " << dir.read("out.txt");
      }
      if (!step.shown.empty()) {
        const Snapshot s =
            pane.wait_until([&](const Snapshot& s) { return pane_shows(s, step.shown); });
        ASSERT_TRUE(pane_shows(s, step.shown)) << "not shown: " << step.shown;
      }
    }
    // Typed once the game is over and the shell has the terminal again: typed earlier,
    // it would go to the game's line, or be thrown away with it.
    ASSERT_TRUE(eventually([&] { return pane.format("#{pane_current_command}") == "bash"; }));
    pane.keys({"echo \"status=$?\"", "Enter"});
    const Snapshot end = pane.wait_until([](const Snapshot& s) { return status_shown(s) >= 0; });
    EXPECT_EQ(status_shown(end), 255) << ::testing::PrintToString(end);
    EXPECT_NE(dir.read("out.txt").find(c.printed), std::string::npos);
  }
}

// In the background with SIGTTIN and SIGTTOU ignored, a read of the terminal fails
// (EIO) rather than stop the game: that is the end of its input, never a loop.
TEST(StreamTerminal, AReadThatFailsInTheBackgroundEndsTheInput) {
  TempDir dir;
  Pane pane(interactive_shell::command(), 80, 25, dir.path());
  pane.keys({"(trap '' TTIN TTOU; exec " + tmux_driver::shell_command({GAMBERI_EXE}) +
                 " > out.txt) & wait $!; echo \"status=$?\"",
             "Enter"});
  const Snapshot end = pane.wait_until([](const Snapshot& s) { return status_shown(s) >= 0; });
  EXPECT_EQ(status_shown(end), 255) << ::testing::PrintToString(end);
  const std::string printed = dir.read("out.txt");
  EXPECT_TRUE(printed.ends_with(std::string(kPrompt) + "\n")) << printed;
}

}  // namespace
