// What the window shows: every cell of the game's screens against the font drawn by the
// test, the cursor, the title during the game and after, the window's size and scale.

#include <gtest/gtest.h>

#include "game_screens.hpp"
#include "window_game.hpp"

namespace {

using namespace game_screens;
using namespace window_test;

class WindowScreen : public ::testing::Test {
 protected:
  XServer server_;
  XClient x_{server_.display()};
  CellReader cells_;
};

TEST_F(WindowScreen, OpeningScreenEveryCellAndTheCursor) {
  WindowGame game(server_, {});
  const auto w = x_.wait_for_window(game.pid(), std::chrono::seconds(10));
  ASSERT_TRUE(w) << game.err();
  EXPECT_EQ(x_.size(*w), (Size{80 * cells_.cell_width(), 25 * cells_.cell_height()}));
  expect_cells(x_, *w, cells_, opening(), 25, 80, Cell{19, 31});
  EXPECT_EQ(x_.title(*w), running_title());
}

}  // namespace
