// Every way out of the window's game and the status it ends with; the window going
// away under it; and a window that waits costs nothing.

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <thread>

#include "desktop.hpp"
#include "game_screens.hpp"
#include "process_facts.hpp"
#include "window_game.hpp"

namespace {

using namespace game_screens;
using namespace window_test;
using std::chrono::milliseconds;

// Each of these on either window system.
class WindowExit : public ::testing::TestWithParam<WindowSystem> {};

INSTANTIATE_TEST_SUITE_P(, WindowExit, ::testing::Values(WindowSystem::x11, WindowSystem::wayland),
                         [](const auto& info) { return name_of(info.param); });

// The close is the desktop's: WM_DELETE_WINDOW on X11, the close button of the
// decoration on Wayland.
TEST_P(WindowExit, EveryWayOutWithItsStatus) {
  const struct {
    const char* name;
    // What the player or the desktop does at the opening screen's prompt.
    std::function<void(XClient&, GameWindow&, WindowGame&)> act;
    bool inactive;  // the console then waits, inactive, for the close button
    int status;
  } cases[] = {
      {"the final score, keys that change nothing, the close button",
       [](XClient& x, GameWindow& w, WindowGame&) {
         type_input(x, whole_game_input());
         ASSERT_TRUE(eventually([&] { return w.title() == inactive_title(); }));
         x.type("12");
         x.key("Return");
         x.key("c", true);
         x.key("Pause");
         x.key("z", true);
       },
       true, 0},
      {"the close button at a question", [](XClient&, GameWindow&, WindowGame&) {}, false, 255},
      {"Ctrl+C", [](XClient& x, GameWindow&, WindowGame&) { x.key("c", true); }, true, 255},
      {"the Break key", [](XClient& x, GameWindow&, WindowGame&) { x.key("Pause", true); }, true,
       255},
      {"Ctrl+Z, end of input", [](XClient& x, GameWindow&, WindowGame&) { x.key("z", true); }, true,
       255},
      {"Ctrl+D, end of input", [](XClient& x, GameWindow&, WindowGame&) { x.key("d", true); }, true,
       255},
      {"SIGINT", [](XClient&, GameWindow&, WindowGame& g) { kill(g.pid(), SIGINT); }, true, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desktop desktop(GetParam());
    WindowGame game(desktop.display(), {});
    const auto w = desktop.open_window(game);
    ASSERT_TRUE(eventually([&] { return w->title() == running_title(); }));
    c.act(desktop.x(), *w, game);
    if (c.inactive) {
      EXPECT_TRUE(eventually([&] { return w->title() == inactive_title(); })) << w->title();
      // Inactive, it waits for the window to be closed, however long that takes.
      std::this_thread::sleep_for(milliseconds(300));
      EXPECT_TRUE(game.running());
    }
    w->close();
    EXPECT_EQ(game.wait_for_exit(milliseconds(2000)), c.status) << game.err();
    EXPECT_EQ(game.err(), "");
  }
}

// SIGHUP and SIGTERM end the game at once, as they end it on a terminal; once the game
// is over they end the inactive console with the game's status.
TEST_P(WindowExit, HangUpAndTerminate) {
  const struct {
    const char* name;
    int signal;
    bool after_the_end;
    int status;
  } cases[] = {
      {"SIGTERM at a question", SIGTERM, false, 255},
      {"SIGHUP at a question", SIGHUP, false, 255},
      {"SIGTERM after the final score", SIGTERM, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desktop desktop(GetParam());
    WindowGame game(desktop.display(), {});
    const auto w = desktop.open_window(game);
    if (c.after_the_end) type_input(desktop.x(), whole_game_input());
    const std::string title = c.after_the_end ? inactive_title() : running_title();
    ASSERT_TRUE(eventually([&] { return w->title() == title; }));
    kill(game.pid(), c.signal);
    EXPECT_EQ(game.wait_for_exit(milliseconds(1000)), c.status) << game.err();
  }
}

// A hang-up that the game was started to ignore (nohup) stays ignored, as on the
// terminal and on plain streams; SIGTERM still ends it.
TEST_P(WindowExit, HangUpIgnoredAtStartStaysIgnored) {
  Desktop desktop(GetParam());
  Start start;
  start.wrapper = {"nohup"};
  WindowGame game(desktop.display(), start);
  const auto w = desktop.open_window(game);
  ASSERT_TRUE(eventually([&] { return w->title() == running_title(); }));
  kill(game.pid(), SIGHUP);
  EXPECT_EQ(game.wait_for_exit(milliseconds(500)), std::nullopt) << game.err();
  kill(game.pid(), SIGTERM);
  EXPECT_EQ(game.wait_for_exit(milliseconds(1000)), 255) << game.err();
}

// An X server or a compositor that goes away ends the game within a second, with
// 255, and without spinning on a connection that is no more.
TEST_P(WindowExit, DisplayGoingAway) {
  Desktop desktop(GetParam());
  WindowGame game(desktop.display(), {});
  desktop.open_window(game);
  std::this_thread::sleep_for(milliseconds(200));
  const long before = game.cpu_ticks();
  desktop.kill_display();
  EXPECT_TRUE(eventually([&] { return process_facts::ended(game.pid()); }, milliseconds(1000)));
  // A zombie's CPU time is all it used to the end.
  EXPECT_LE(game.cpu_ticks() - before, process_facts::kEndingCpuTicks);
  EXPECT_EQ(game.wait_for_exit(milliseconds(100)), 255) << game.err();
  EXPECT_EQ(game.err(), "");
}

// While the game waits, the program sleeps: two seconds cost it little CPU time and
// few wake-ups (the cursor's blink), where a polling loop would take hundreds.
TEST_P(WindowExit, IdleWhileItWaits) {
  Desktop desktop(GetParam());
  WindowGame game(desktop.display(), {});
  desktop.open_window(game);
  ASSERT_TRUE(eventually([&] { return process_facts::waits_for_input(game.pid()); }));
  std::this_thread::sleep_for(milliseconds(300));
  const long ticks = game.cpu_ticks();
  const long sleeps = process_facts::sleeps(game.pid());
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // A blink wakes the program once on X11. On Wayland the toolkit draws every frame
  // with GL (in software, without a GPU) and waits for the compositor's replies to it:
  // some seven wake-ups and a few milliseconds a blink.
  const bool x11 = GetParam() == WindowSystem::x11;
  EXPECT_LE(game.cpu_ticks() - ticks, x11 ? 2 : 8);
  EXPECT_LE(process_facts::sleeps(game.pid()) - sleeps, x11 ? 12 : 60);
  EXPECT_TRUE(game.running());
}

// A compositor drops a client that does not read its events while they pile up (here
// the game is stopped through a flood of keys): the game, let go on, finds the
// connection closed and ends as when the compositor goes away, rather than spinning on
// a connection that stays readable.
TEST(WaylandExit, DroppedByTheCompositor) {
  Desktop desktop(WindowSystem::wayland);
  WindowGame game(desktop.display(), {});
  desktop.open_window(game);
  kill(game.pid(), SIGSTOP);
  for (int i = 0; i < 5000; ++i) desktop.x().key("BackSpace");
  // By the time the compositor's own repaints are through, it has given up on the game.
  std::this_thread::sleep_for(milliseconds(500));
  const long before = game.cpu_ticks();
  kill(game.pid(), SIGCONT);
  EXPECT_TRUE(eventually([&] { return process_facts::ended(game.pid()); }, milliseconds(1000)));
  EXPECT_LE(game.cpu_ticks() - before, process_facts::kEndingCpuTicks);
  EXPECT_EQ(game.wait_for_exit(milliseconds(100)), 255) << game.err();
  EXPECT_EQ(game.err(), "");
}

}  // namespace
