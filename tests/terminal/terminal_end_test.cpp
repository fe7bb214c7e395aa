// How the game ends in a terminal of the usual sizes: the hint that says how to close
// the inactive console always in view, every key that ends the game closing it too,
// the final score kept on the shell's screen, and the scroll margins as the terminal's
// own size wants them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_screens.hpp"
#include "tmux_driver.hpp"
#include "wrapped_game.hpp"

namespace {

using namespace game_screens;
using tmux_driver::Pane;
using tmux_driver::Snapshot;
using tmux_driver::TempDir;
using wrapped_game::pane_shows_row;

TEST(TerminalEnd, HintIsAlwaysInViewAndEveryEndingKeyCloses) {
  const struct {
    const char* what;
    int rows;
    bool finished;      // the whole game, or a break at the opening screen
    const char* close;  // the key that closes the inactive console
  } cases[] = {
      {"80x24, final score, Escape", 24, true, "Escape"},
      {"80x24, break, Ctrl+\\", 24, false, "C-\\"},
      {"80x25, final score, Ctrl+\\", 25, true, "C-\\"},
      {"80x25, break, Ctrl+D", 25, false, "C-d"},
      {"80x30, final score, Ctrl+D", 30, true, "C-d"},
      {"80x30, break, Ctrl+C", 30, false, "C-c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pane pane(game_command(), 80, c.rows);
    ASSERT_TRUE(wrapped_game::pane_shows_row(pane, kOpeningPrompt));
    pane.keys(c.finished ? whole_game_keys() : std::vector<std::string>{"C-c"});
    const Snapshot inactive =
        c.finished ? Snapshot{inactive_view(end_screen(70), c.rows), 36, 2, inactive_title()}
                   : Snapshot{inactive_view(opening(), c.rows), 31, 19, inactive_title()};
    ASSERT_EQ(pane.wait_for(inactive), inactive);
    // Over the view's last row the hint stands out in reverse video; on a row of its own
    // below the screen it needs not.
    const std::string hint_row = pane.rows_with_attributes()[c.rows > 25 ? 25 : c.rows - 1];
    EXPECT_EQ(hint_row.find("\x1b[7m") != std::string::npos, c.rows <= 25) << hint_row;

    pane.keys({c.close});
    EXPECT_EQ(pane.wait_for_exit(), c.finished ? 0 : 255);
  }
}

TEST(TerminalEnd, FinalScoreStaysOnTheShellsScreen) {
  const struct {
    const char* what;
    std::vector<std::string> keys;  // typed at the opening screen
    bool kept;
  } cases[] = {
      {"the final score, closed with Enter", whole_game_keys(), true},
      {"a break", {"C-c"}, false},
      {"end of input", {"Enter", "C-d"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Pane pane(wrapped_game::command(dir), 80, 25, dir.path());
    ASSERT_TRUE(pane_shows_row(pane, "pronto"));
    pane.keys({"Enter"});
    ASSERT_TRUE(pane_shows_row(pane, kOpeningPrompt));
    pane.keys(c.keys);
    const Snapshot shown =
        pane.wait_until([](const Snapshot& s) { return s.title == inactive_title(); });
    ASSERT_EQ(shown.title, inactive_title());
    pane.keys({"Enter"});
    ASSERT_TRUE(pane_shows_row(pane, "fine"));

    // The shell's screen as the game found it (the wrapper's line and the empty line
    // typed to start the game), then the screen's rows up to the cursor's as the game
    // showed them, then what the shell wrote next.
    Rows expected = {"pronto", ""};
    if (c.kept) {
      const Rows kept(shown.rows.begin(), shown.rows.begin() + shown.cursor_y + 1);
      EXPECT_EQ(kept, end_screen(70));
      expected = expected + kept;
    }
    expected.push_back("fine");
    const Rows rows = pane.rows();
    const auto from = std::find(rows.begin(), rows.end(), "pronto");
    ASSERT_NE(from, rows.end());
    EXPECT_EQ(Rows(from, from + static_cast<long>(expected.size())), expected);
  }
}

TEST(TerminalEnd, TerminalOfNoSizeGetsMarginsOverItsOwnSize) {
  // The terminal says it has 0 rows and 0 columns: the game goes by its description's 24
  // rows, and the margins are over all 30 at the end.
  Pane pane("stty rows 0 cols 0 && " + game_command(), 100, 30);
  ASSERT_TRUE(pane_shows_row(pane, kOpeningPrompt));
  pane.keys({"C-c"});
  pane.wait_until([](const Snapshot& s) { return s.title == inactive_title(); });
  pane.keys({"Enter"});
  EXPECT_EQ(pane.wait_for_exit(), 255);
  EXPECT_EQ(pane.format("#{scroll_region_upper},#{scroll_region_lower}"), "0,29");
}

}  // namespace
