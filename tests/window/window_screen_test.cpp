// What the window shows: every cell of the game's screens against the font drawn by the
// test, the cursor, the title during the game and after, on X11 and on Wayland; the
// window's size and scale on X11.

#include <gtest/gtest.h>

#include "desktop.hpp"
#include "game_screens.hpp"
#include "window_game.hpp"

namespace {

using namespace game_screens;
using namespace window_test;

Size window_of_cells(const CellReader& cells, int rows = 25, int cols = 80) {
  return {cols * cells.cell_width(), rows * cells.cell_height()};
}

// The same on either window system: the window read back as the desktop shows it.
class WindowScreen : public ::testing::TestWithParam<WindowSystem> {
 protected:
  Desktop desktop_{GetParam()};
  CellReader cells_;
};

INSTANTIATE_TEST_SUITE_P(, WindowScreen,
                         ::testing::Values(WindowSystem::x11, WindowSystem::wayland),
                         [](const auto& info) { return name_of(info.param); });

TEST_P(WindowScreen, OpeningScreenEveryCellAndTheCursor) {
  WindowGame game(desktop_.display(), {});
  const auto w = desktop_.open_window(game);
  expect_cells(*w, cells_, opening(), 25, 80, Cell{19, 31});
  EXPECT_EQ(w->title(), running_title());
  EXPECT_EQ(w->app_id(), "gamberi");
  EXPECT_EQ(game.err(), "");
}

TEST_P(WindowScreen, MarketScreenEveryCell) {
  WindowGame game(desktop_.display(), {});
  const auto w = desktop_.open_window(game);
  desktop_.x().key("Return");
  expect_cells(*w, cells_, stake(1, 10, 0, 30), 25, 80, Cell{8, 0});
  desktop_.x().type("0 0");
  desktop_.x().key("Return");
  expect_cells(*w, cells_, weather_bad(0, 0) + market(1, 10, 0, 30), 25, 80, Cell{23, 0});
}

TEST_P(WindowScreen, EndScreenUnderTheInactiveTitle) {
  WindowGame game(desktop_.display(), {});
  const auto w = desktop_.open_window(game);
  // The whole game typed ahead: keys wait until a read takes them.
  type_input(desktop_.x(), whole_game_input());
  // The cursor stays right behind the score, and blinks there.
  expect_cells(*w, cells_, end_screen(70), 25, 80, Cell{2, 36});
  EXPECT_TRUE(eventually([&] { return w->title() == inactive_title(); })) << w->title();
}

TEST_P(WindowScreen, OpensAt80x25Cells) {
  WindowGame game(desktop_.display(), {});
  const auto w = desktop_.open_window(game);
  EXPECT_TRUE(eventually([&] { return w->size() == window_of_cells(cells_); }))
      << w->size().width << "x" << w->size().height;
  expect_cells(*w, cells_, opening(), 25, 80, Cell{19, 31});
}

// The window opens at 80x25 cells and may not grow beyond that.
TEST_P(WindowScreen, NoLargerThanTheScreen) {
  WindowGame game(desktop_.display(), {});
  const auto w = desktop_.open_window(game);
  SizeHints hints;
  EXPECT_TRUE(eventually([&] {
    hints = w->size_hints();
    return hints.largest == window_of_cells(cells_);
  })) << hints.largest.width
      << "x" << hints.largest.height;
  EXPECT_GT(hints.least.width, 0);
  EXPECT_LT(hints.least.width, hints.largest.width);
  EXPECT_LT(hints.least.height, hints.largest.height);
}

// A desktop at twice the usual scale says so in Xft.dpi: the font is twice the size.
TEST(WindowScale, FontFollowsTheDesktopsScale) {
  XServer server(2400, 1600, "Xft.dpi:\t192\n");
  XClient x(server.display());
  const CellReader cells(32);
  WindowGame game(server, {});
  const WindowId w = open_window(x, game);
  EXPECT_EQ(x.size(w), window_of_cells(cells));
  expect_cells(x, w, cells, opening(), 25, 80, Cell{19, 31});
}

// Ctrl+plus and Ctrl+minus change the font a step and the window with it; Ctrl+0 goes
// back to the usual size.
TEST_P(WindowScreen, CtrlPlusAndMinusResizeTheFontAndTheWindow) {
  WindowGame game(desktop_.display(), {});
  const auto w = desktop_.open_window(game);
  XClient& x = desktop_.x();
  expect_cells(*w, cells_, opening(), 25, 80, Cell{19, 31});
  const struct {
    const char* name;
    const char* key;
    bool shift;
    int pixels;
  } steps[] = {
      {"Ctrl+plus", "plus", true, 18},    {"Ctrl+plus again", "equal", false, 20},
      {"Ctrl+minus", "minus", false, 18}, {"keypad Ctrl+minus", "KP_Subtract", false, 16},
      {"smaller", "minus", false, 15},    {"Ctrl+0", "0", false, 16},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    x.key(step.key, true, step.shift);
    const CellReader cells(step.pixels);
    EXPECT_TRUE(eventually([&] { return w->size() == window_of_cells(cells); }))
        << w->size().width << "x" << w->size().height;
    expect_cells(*w, cells, opening(), 25, 80, Cell{19, 31});
  }
  // Ctrl+plus typed no plus: the line is still empty, and Enter starts the game.
  x.key("Return");
  expect_cells(*w, cells_, stake(1, 10, 0, 30), 25, 80, Cell{8, 0});
}

}  // namespace
