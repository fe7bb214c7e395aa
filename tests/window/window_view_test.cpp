// A window smaller than the screen: the scroll bars, the part of the screen it shows,
// the view moved by the player with the bars and the wheel, and brought back to the
// cursor by the next echo.

#include <gtest/gtest.h>

#include "desktop.hpp"
#include "game_screens.hpp"
#include "window_game.hpp"

namespace {

using namespace game_screens;
using namespace window_test;

constexpr std::uint32_t kTrough = 0xE0E0E0;
constexpr std::uint32_t kThumb = 0xA0A0A0;

// The extent of the thumb along a bar: where its colour starts and ends, in pixels from
// the start of the bar, read along its middle.
struct Extent {
  int start = -1;
  int end = -1;
};
Extent thumb_along(const Image& image, bool vertical, int at, int from, int length) {
  Extent e;
  for (int i = 0; i < length; ++i) {
    const std::uint32_t p = vertical ? image.at(at, from + i) : image.at(from + i, at);
    if (p == kThumb) {
      if (e.start < 0) e.start = i;
      e.end = i + 1;
    } else {
      EXPECT_EQ(p, kTrough) << (vertical ? "vertical" : "horizontal") << " bar at " << i;
    }
  }
  return e;
}

// On either window system: made smaller by the desktop, from outside on X11, by the
// player dragging the corner of its border on Wayland.
class WindowView : public ::testing::TestWithParam<WindowSystem> {
 protected:
  Desktop desktop_{GetParam()};
  XClient& x = desktop_.x();
  CellReader cells;
};

INSTANTIATE_TEST_SUITE_P(, WindowView, ::testing::Values(WindowSystem::x11, WindowSystem::wayland),
                         [](const auto& info) { return name_of(info.param); });

TEST_P(WindowView, ShrunkTo40x12TheViewFollowsTheCursorAndThePlayerMovesIt) {
  WindowGame game(desktop_.display(), {});
  const auto w = desktop_.open_window(game);
  const int cw = cells.cell_width();
  const int ch = cells.cell_height();
  // A scroll bar is three quarters of a row thick.
  const int bar = ch * 3 / 4;
  expect_cells(*w, cells, opening());

  w->resize(40 * cw + bar, 12 * ch + bar);
  // The cursor waits in row 20, column 32: the view is rows 9 to 20, columns 1 to 40.
  const Rows screen = padded(opening());
  expect_cells(*w, cells, crop(screen, 8, 0, 12, 40), 12, 40, Cell{11, 31});
  const Image shrunk = w->image();
  // Both bars, each thumb as long as the part it shows and where it shows it: rows 9
  // to 20 of 25, columns 1 to 40 of 80.
  const Extent rows = thumb_along(shrunk, true, 40 * cw + bar / 2, 0, 12 * ch);
  EXPECT_NEAR(rows.end - rows.start, 12 * ch * 12 / 25, 1);
  EXPECT_NEAR(rows.start, (12 * ch - (rows.end - rows.start)) * 8 / 13, 1);
  const Extent cols = thumb_along(shrunk, false, 12 * ch + bar / 2, 0, 40 * cw);
  EXPECT_NEAR(cols.end - cols.start, 40 * cw / 2, 1);
  EXPECT_EQ(cols.start, 0);

  // Typing moves the cursor right of the view, which follows it by the least move.
  x.type(std::string(15, 'a'));
  Rows typed = screen;
  typed[19] += std::string(15, 'a');
  expect_cells(*w, cells, crop(typed, 8, 7, 12, 40), 12, 40, Cell{11, 39});

  // The wheel moves the view up three rows; the cursor's row goes out of sight.
  w->wheel(20 * cw, 6 * ch, 1);
  expect_cells(*w, cells, crop(typed, 5, 7, 12, 40), 12, 40);
  // A click in the trough below the thumb moves it a page down, as far as it goes.
  w->move_pointer(40 * cw + bar / 2, 12 * ch - 2);
  x.button(1, true);
  x.button(1, false);
  expect_cells(*w, cells, crop(typed, 13, 7, 12, 40), 12, 40);
  // The horizontal thumb dragged to the left end shows the first columns.
  const Extent across = thumb_along(w->image(), false, 12 * ch + bar / 2, 0, 40 * cw);
  w->move_pointer(across.start + 3, 12 * ch + bar / 2);
  x.button(1, true);
  w->move_pointer(0, 12 * ch + bar / 2);
  x.button(1, false);
  expect_cells(*w, cells, crop(typed, 13, 0, 12, 40), 12, 40);

  // The next echo brings the cursor back into view, by the least move.
  x.type("b");
  typed[19] += "b";
  expect_cells(*w, cells, crop(typed, 13, 8, 12, 40), 12, 40, Cell{6, 39});
}

// Once the game is over, keys do nothing, but the view still moves.
TEST_P(WindowView, InactiveTheViewStillMoves) {
  WindowGame game(desktop_.display(), {});
  const auto w = desktop_.open_window(game);
  type_input(x, whole_game_input());
  const Rows end = end_screen(70);
  ASSERT_TRUE(eventually([&] { return w->title() == inactive_title(); }));
  const int bar = cells.cell_height() * 3 / 4;
  w->resize(40 * cells.cell_width() + bar, 12 * cells.cell_height() + bar);
  expect_cells(*w, cells, crop(padded(end), 0, 0, 12, 40), 12, 40);
  w->wheel(100, 100, -1);
  expect_cells(*w, cells, crop(padded(end), 3, 0, 12, 40), 12, 40);
  x.type("1");  // neither read nor echoed, and the view stays where the player put it
  w->wheel(100, 100, 1);
  expect_cells(*w, cells, crop(padded(end), 0, 0, 12, 40), 12, 40, Cell{2, 36});
  EXPECT_TRUE(game.running());
}

}  // namespace
