// The window's decoration on Wayland, drawn by the client itself (libdecor's plugin):
// a title bar over the window that shows the title, the inactive title after the game,
// and a close button at its right end.

#include <gtest/gtest.h>
#include <signal.h>

#include "desktop.hpp"
#include "game_screens.hpp"
#include "wayland_window.hpp"

namespace {

using namespace game_screens;
using namespace window_test;

// The columns of the title bar, left of its buttons, where the title's text is drawn:
// those with a pixel of another colour than the bar's.
struct Ink {
  int left = -1;
  int right = -1;
  int width() const { return left < 0 ? 0 : right - left + 1; }
};
Ink title_ink(const Image& bar, int buttons_from) {
  Ink ink;
  for (int x = 0; x < buttons_from; ++x) {
    for (int y = 0; y < bar.height; ++y) {
      if (bar.at(x, y) == bar.at(0, 0)) continue;
      if (ink.left < 0) ink.left = x;
      ink.right = x;
      break;
    }
  }
  return ink;
}

TEST(WaylandDecoration, TitleBarShowsTheTitleAndTheCloseButton) {
  Desktop desktop(WindowSystem::wayland);
  // A path of a known length, so that the title fits the bar wherever the build is.
  tmux_driver::TempDir dir;
  Start start;
  start.executable = copy_of_the_game(dir.path(), "gamberi");
  WindowGame game(desktop.display(), start);
  const auto window = desktop.open_window(game);
  auto& w = dynamic_cast<WaylandWindow&>(*window);
  ASSERT_TRUE(eventually([&] { return w.title() == start.executable; })) << w.title();

  // A bar as wide as the window, a little more than a row of cells high.
  std::optional<Point> close;
  ASSERT_TRUE(eventually([&] { return (close = w.close_button()).has_value(); }))
      << "no title bar over the window: is libdecor-0-plugin-1-cairo installed?";
  const Image running = w.title_bar();
  EXPECT_EQ(running.width, w.image().width);
  EXPECT_GE(running.height, 16);
  // The close button's mark is at the bar's right end; the title, left of the buttons,
  // is in its middle.
  const int buttons_from = running.width - 3 * running.height * 3 / 2;
  EXPECT_GT(close->x - w.at().x, running.width - 2 * running.height);
  const Ink shown = title_ink(running, buttons_from);
  ASSERT_GT(shown.width(), 0) << "the title bar shows no title";
  EXPECT_NEAR(shown.left + shown.width() / 2, running.width / 2, running.height);

  // The inactive title is longer, and the bar shows it so.
  kill(game.pid(), SIGINT);
  ASSERT_TRUE(eventually([&] { return w.title() == "(Inactive " + start.executable + ")"; }));
  Ink inactive;
  EXPECT_TRUE(eventually([&] {
    inactive = title_ink(w.title_bar(), buttons_from);
    return inactive.width() > shown.width();
  })) << "the bar's title is "
      << inactive.width() << " pixels wide, as before";
  EXPECT_NEAR(inactive.left + inactive.width() / 2, running.width / 2, running.height);

  // Its close button closes it.
  w.close();
  EXPECT_EQ(game.wait_for_exit(std::chrono::seconds(2)), 255) << game.err();
}

}  // namespace
