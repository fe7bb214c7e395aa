// What the window shows: every cell of the game's screens against the font drawn by the
// test, the cursor, the title during the game and after, the window's size and scale.

#include <gtest/gtest.h>

#include <thread>

#include "console/window/font_size.hpp"
#include "console/window/setup_problem.hpp"
#include "game_screens.hpp"
#include "process_facts.hpp"
#include "test_window_manager.hpp"
#include "window_game.hpp"

namespace {

using namespace game_screens;
using namespace window_test;

Size window_of_cells(const CellReader& cells, int rows = 25, int cols = 80) {
  return {cols * cells.cell_width(), rows * cells.cell_height()};
}

class WindowScreen : public ::testing::Test {
 protected:
  WindowId open(const WindowGame& game) { return open_window(x_, game); }

  XServer server_;
  XClient x_{server_.display()};
  CellReader cells_;
};

TEST_F(WindowScreen, OpeningScreenEveryCellAndTheCursor) {
  WindowGame game(server_, {});
  const WindowId w = open(game);
  EXPECT_EQ(x_.size(w), window_of_cells(cells_));
  expect_cells(x_, w, cells_, opening(), 25, 80, Cell{19, 31});
  EXPECT_EQ(x_.title(w), running_title());
  EXPECT_EQ(x_.wm_class(w), "gamberi");
}

TEST_F(WindowScreen, MarketScreenEveryCell) {
  WindowGame game(server_, {});
  const WindowId w = open(game);
  x_.key("Return");
  expect_cells(x_, w, cells_, stake(1, 10, 0, 30), 25, 80, Cell{8, 0});
  x_.type("0 0");
  x_.key("Return");
  expect_cells(x_, w, cells_, weather_bad(0, 0) + market(1, 10, 0, 30), 25, 80, Cell{23, 0});
}

TEST_F(WindowScreen, EndScreenUnderTheInactiveTitle) {
  WindowGame game(server_, {});
  const WindowId w = open(game);
  // The whole game typed ahead: keys wait until a read takes them.
  type_input(x_, whole_game_input());
  // The cursor stays right behind the score, and blinks there.
  expect_cells(x_, w, cells_, end_screen(70), 25, 80, Cell{2, 36});
  EXPECT_TRUE(eventually([&] { return x_.title(w) == inactive_title(); })) << x_.title(w);
}

// The window opens at 80x25 cells and may not grow beyond that.
TEST_F(WindowScreen, NoLargerThanTheScreen) {
  WindowGame game(server_, {});
  const WindowId w = open(game);
  const SizeHints hints = x_.size_hints(w);
  EXPECT_EQ(hints.largest, window_of_cells(cells_));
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

// The largest size of the font whose 80x25 cells fit on a screen of `width` x `height`,
// drawn by the test's own font library.
int largest_font_for(int width, int height) {
  for (int pixels = console::font_size::kLargest; pixels > console::font_size::kSmallest;
       --pixels) {
    const CellReader cells(pixels);
    if (80 * cells.cell_width() <= width && 25 * cells.cell_height() <= height) return pixels;
  }
  return console::font_size::kSmallest;
}

// The font never makes the whole screen's cells larger than the screen: not at a
// desktop's scale that asks for more, nor after more Ctrl+plus than there is room for.
TEST(WindowSize, TheFontNeverMakesTheScreenLargerThanTheDisplay) {
  const struct {
    const char* name;
    std::string resources;
    int ctrl_plus;
  } cases[] = {
      {"Xft.dpi 960", "Xft.dpi:\t960\n", 0},
      {"twelve Ctrl+plus", "", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XServer server(1600, 1000, c.resources);
    XClient x(server.display());
    WindowGame game(server, {});
    const WindowId w = open_window(x, game);
    for (int i = 0; i < c.ctrl_plus; ++i) x.key("plus", true, true);
    const CellReader cells(largest_font_for(1600, 1000));
    EXPECT_TRUE(eventually([&] { return x.size(w) == window_of_cells(cells); }))
        << x.size(w).width << "x" << x.size(w).height;
    // Where it is on the screen is not the font's to say: the test reads it whole.
    x.move(w, 0, 0);
    expect_cells(x, w, cells, opening(), 25, 80, Cell{19, 31});
  }
}

// Made larger by another program where no window manager holds it to its largest size,
// the window takes its largest size again, and what it draws into stays that size: the
// game's memory does not grow with the size it was given.
TEST(WindowSize, ResizedHugeByAnotherProgramItHoldsNoMore) {
  XServer server;
  XClient x(server.display());
  const CellReader cells;
  WindowGame game(server, {});
  const WindowId w = open_window(x, game);
  expect_cells(x, w, cells, opening(), 25, 80, Cell{19, 31});
  const long before = process_facts::memory_kib(game.pid(), "VmRSS");
  x.resize(w, 16384, 16384);
  EXPECT_TRUE(eventually([&] { return x.size(w) == window_of_cells(cells); }))
      << x.size(w).width << "x" << x.size(w).height;
  expect_cells(x, w, cells, opening(), 25, 80, Cell{19, 31});
  // A surface of that size would be a gigabyte.
  EXPECT_LT(process_facts::memory_kib(game.pid(), "VmHWM") - before, 32 * 1024);
}

// The window on every depth of X screen: on those whose default visual the surface
// cannot be drawn in (30 bits) in another visual of the screen that serves, made anew
// there; where none does (8 bits: colour maps, and three bits a colour), the reason
// says so plainly. Where its own visual serves, the window is made once.
TEST(WindowDepth, EveryDepthOfScreen) {
  using console::window::SetupFailure;
  using console::window::SetupProblem;
  for (const int depth : {8, 16, 24, 30}) {
    SCOPED_TRACE(std::to_string(depth) + " bits");
    XServer server(1600, 1200, "", depth);
    XClient x(server.display());
    WindowGame game(server, {});
    if (depth == 8) {
      EXPECT_EQ(game.wait_for_exit(), 2);
      EXPECT_EQ(game.err(), "gamberi: no window can be opened: " +
                                describe(SetupProblem(SetupFailure::depth_not_served, "8")) + "\n");
      continue;
    }
    const WindowId w = open_window(x, game);
    const CellReader cells;
    EXPECT_EQ(x.size(w), window_of_cells(cells));
    expect_cells(x, w, cells, opening(), 25, 80, Cell{19, 31});
    EXPECT_EQ(x.windows_made(), depth == 30 ? 2 : 1);
    EXPECT_EQ(game.err(), "");
  }
}

// Ctrl+plus and Ctrl+minus change the font a step and the window with it; Ctrl+0 goes
// back to the usual size.
TEST_F(WindowScreen, CtrlPlusAndMinusResizeTheFontAndTheWindow) {
  WindowGame game(server_, {});
  const WindowId w = open(game);
  expect_cells(x_, w, cells_, opening(), 25, 80, Cell{19, 31});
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
    x_.key(step.key, true, step.shift);
    const CellReader cells(step.pixels);
    EXPECT_TRUE(eventually([&] { return x_.size(w) == window_of_cells(cells); }))
        << x_.size(w).width << "x" << x_.size(w).height;
    expect_cells(x_, w, cells, opening(), 25, 80, Cell{19, 31});
  }
  // Ctrl+plus typed no plus: the line is still empty, and Enter starts the game.
  x_.key("Return");
  expect_cells(x_, w, cells_, stake(1, 10, 0, 30), 25, 80, Cell{8, 0});
}

}  // namespace

namespace {

using namespace game_screens;
using namespace window_test;

// Ctrl+0 gives the whole screen at the usual size again, also where the window did not
// get the sizes it asked for on the way: on a desktop that grants each one later than
// the next key comes, and on one whose room for windows is smaller than the screen.
TEST(WindowFontSteps, CtrlZeroGivesTheWholeScreenAgain) {
  using std::chrono::milliseconds;
  const struct {
    const char* name;
    milliseconds grant_delay;
    TestWindowManager::Room room;
    const char* steps;  // Ctrl+plus for each '+', Ctrl+minus for each '-'
  } cases[] = {
      {"a fast burst on a slow desktop", milliseconds(250), {}, "++++----++++----"},
      {"steps larger than the desktop's room", milliseconds(0), {1000, 560}, "+++-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XServer server;
    const TestWindowManager manager(server.display(), c.grant_delay, c.room);
    XClient x(server.display());
    const CellReader cells;
    WindowGame game(server, {});
    const WindowId w = open_window(x, game);
    expect_cells(x, w, cells, opening(), 25, 80, Cell{19, 31});
    for (const char* step = c.steps; *step != '\0'; ++step) {
      if (*step == '+') x.key("plus", true, true);
      if (*step == '-') x.key("minus", true);
    }
    x.key("0", true);
    // A key after them all: once it shows, the game has taken every one before it.
    x.type("x");
    Rows typed = opening();
    typed[19] += "x";
    expect_cells(x, w, cells, typed);
    // And the desktop has granted every size asked for.
    std::this_thread::sleep_for(2 * c.grant_delay);
    EXPECT_EQ(x.size(w), window_of_cells(cells)) << x.size(w).width << "x" << x.size(w).height;
    expect_cells(x, w, cells, typed, 25, 80, Cell{19, 32});
  }
}

}  // namespace
