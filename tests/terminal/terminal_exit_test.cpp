// Every way out of the game leaves the terminal as the game found it: its modes, its
// screen, its cursor, its keypad and its title.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <string>

#include "game_screens.hpp"
#include "tmux_driver.hpp"
#include "wrapped_game.hpp"

namespace {

using namespace game_screens;
using tmux_driver::eventually;
using tmux_driver::Pane;
using tmux_driver::pid_in;
using tmux_driver::Snapshot;
using tmux_driver::TempDir;

using namespace wrapped_game;

TEST(TerminalExit, TerminalIsLeftAsItWasFound) {
  const struct {
    const char* what;
    const char* key;    // typed at the opening screen, or none
    int signal;         // sent to the game instead, or 0
    const char* close;  // closes the inactive console, or none when there is none
    std::string status;
  } cases[] = {
      {"Ctrl+C, then Enter", "C-c", 0, "Enter", "255\n"},
      {"Ctrl+D, then q", "C-d", 0, "q", "255\n"},
      {"SIGINT is a break", nullptr, SIGINT, "Escape", "255\n"},
      {"SIGTERM ends it at once", nullptr, SIGTERM, nullptr, "255\n"},
      {"SIGHUP ends it at once", nullptr, SIGHUP, nullptr, "255\n"},
      {"a crash", nullptr, SIGSEGV, nullptr, "139\n"},
      {"SIGQUIT", nullptr, SIGQUIT, nullptr, "131\n"},
      {"SIGPIPE", nullptr, SIGPIPE, nullptr, "141\n"},
      {"SIGSTKFLT", nullptr, SIGSTKFLT, nullptr, "144\n"},
      {"SIGIO", nullptr, SIGIO, nullptr, "157\n"},
      {"SIGPWR", nullptr, SIGPWR, nullptr, "158\n"},
      {"the first real-time signal", nullptr, SIGRTMIN, nullptr,
       std::to_string(128 + SIGRTMIN) + "\n"},
      {"the last real-time signal", nullptr, SIGRTMAX, nullptr,
       std::to_string(128 + SIGRTMAX) + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Pane pane(wrapped_game::command(dir), 80, 25, dir.path());
    ASSERT_TRUE(pane_shows_row(pane, "pronto"));
    const std::string before = pane.format(kTerminalState);
    ASSERT_NE(before.find("title=prima"), std::string::npos) << before;

    pane.keys({"Enter"});
    ASSERT_EQ(pane.wait_for(opening_screen()), opening_screen());
    if (c.key != nullptr) {
      pane.keys({c.key});
    } else {
      const pid_t game = pid_in(dir, "pid");
      ASSERT_GT(game, 0);
      ASSERT_EQ(kill(game, c.signal), 0);
    }
    if (c.close != nullptr) {
      const Snapshot inactive{inactive_view(opening()), 31, 19, inactive_title()};
      ASSERT_EQ(pane.wait_for(inactive), inactive);
      pane.keys({c.close});
    }

    expect_left_as_found(pane, dir, c.status, before);
  }
}

TEST(TerminalExit, TerminalThatGoesAwayEndsTheGame) {
  TempDir dir;
  // The shell outlives the terminal to report how the game ended.
  Pane pane(wrapped_game::command(dir, "trap '' HUP\n\"$1\"\necho $? > status\n"), 80, 25,
            dir.path());
  ASSERT_EQ(pane.wait_for(opening_screen()), opening_screen());
  pane.kill();
  EXPECT_TRUE(eventually([&] { return !dir.read("status").empty(); }));
  EXPECT_EQ(dir.read("status"), "255\n");
}

}  // namespace
