// Every way out of the window's game and the status it ends with; the window going
// away under it; and a window that waits costs nothing.

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <thread>

#include "console/window/exit_deadlines.hpp"
#include "desktop.hpp"
#include "game_screens.hpp"
#include "process_facts.hpp"
#include "window_game.hpp"

namespace {

using namespace game_screens;
using namespace window_test;
using std::chrono::milliseconds;

// The game waiting at its first question, or inactive after the final score.
void bring_to(Desktop& desktop, WindowGame& game, bool after_the_end) {
  const auto w = desktop.open_window(game);
  if (after_the_end) type_input(desktop.x(), whole_game_input());
  const std::string title = after_the_end ? inactive_title() : running_title();
  ASSERT_TRUE(eventually([&] { return w->title() == title; }));
}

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
      {"the final score, keys and SIGINT that change nothing, the close button",
       [](XClient& x, GameWindow& w, WindowGame& g) {
         type_input(x, whole_game_input());
         ASSERT_TRUE(eventually([&] { return w.title() == inactive_title(); }));
         x.type("12");
         x.key("Return");
         x.key("c", true);
         x.key("Pause");
         x.key("z", true);
         kill(g.pid(), SIGINT);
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

// The signals that end a game, when they come, and the status the game ends with.
struct EndingSignal {
  const char* name;
  int signal;
  bool after_the_end;
  int status;
};
constexpr EndingSignal kEndingSignals[] = {
    {"SIGTERM at a question", SIGTERM, false, 255},
    {"SIGHUP at a question", SIGHUP, false, 255},
    {"SIGTERM after the final score", SIGTERM, true, 0},
    {"SIGHUP after the final score", SIGHUP, true, 0},
};

// SIGHUP and SIGTERM end the game at once, as they end it on a terminal; once the game
// is over they end the inactive console with the game's status.
TEST_P(WindowExit, HangUpAndTerminate) {
  for (const EndingSignal& c : kEndingSignals) {
    SCOPED_TRACE(c.name);
    Desktop desktop(GetParam());
    WindowGame game(desktop.display(), {});
    ASSERT_NO_FATAL_FAILURE(bring_to(desktop, game, c.after_the_end));
    kill(game.pid(), c.signal);
    EXPECT_EQ(game.wait_for_exit(milliseconds(1000)), c.status) << game.err();
  }
}

// A display that has stopped answering (a hung or stopped X server or compositor) does
// not hold the game: SIGTERM and SIGHUP end it within a second, with the status it
// would have had, also after the cursor's blink has been drawn into a display that
// takes nothing more.
TEST_P(WindowExit, SignalsEndItWhileTheDisplayDoesNotAnswer) {
  for (const EndingSignal& c : kEndingSignals) {
    SCOPED_TRACE(c.name);
    Desktop desktop(GetParam());
    WindowGame game(desktop.display(), {});
    ASSERT_NO_FATAL_FAILURE(bring_to(desktop, game, c.after_the_end));
    desktop.stop_display();
    // Two blinks of the cursor: each is drawn, and waits for the display.
    std::this_thread::sleep_for(milliseconds(1200));
    kill(game.pid(), c.signal);
    EXPECT_EQ(game.wait_for_exit(milliseconds(1000)), c.status) << game.err();
    desktop.resume_display();
  }
}

// Nor does such a display hold the game without a signal: one that answers nothing for
// as long as the bound of its answers is taken for gone, at a question and in the
// inactive state alike, and the game ends with the status it has then.
TEST_P(WindowExit, ADisplayThatStopsAnsweringIsGivenUp) {
  const struct {
    const char* name;
    bool after_the_end;
    int status;
  } cases[] = {
      {"at a question", false, 255},
      {"after the final score", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desktop desktop(GetParam());
    WindowGame game(desktop.display(), {});
    ASSERT_NO_FATAL_FAILURE(bring_to(desktop, game, c.after_the_end));
    desktop.stop_display();
    EXPECT_EQ(game.wait_for_exit(milliseconds(1000)), std::nullopt) << game.err();
    // The cursor's next blink waits for the display, and is given up after the bound.
    EXPECT_EQ(game.wait_for_exit(console::window::kDisplayAnswerBound + milliseconds(1500)),
              c.status)
        << game.err();
    desktop.resume_display();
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

// The window destroyed by another program while the game waits: the display refuses
// what the game asks of the window from then on, and the game ends with 255 and one
// line that says so, rather than with the X library's status and its own messages.
TEST(X11Exit, WindowDestroyedUnderTheGame) {
  XServer server;
  XClient x(server.display());
  WindowGame game(server, {});
  const WindowId w = open_window(x, game);
  ASSERT_TRUE(eventually([&] { return x.title(w) == running_title(); }));
  x.destroy(w);
  EXPECT_EQ(game.wait_for_exit(milliseconds(2000)), 255) << game.err();
  const std::string err = game.err();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_TRUE(err.starts_with("gamberi: the display refused the window's ")) << err;
}

// The X server or the compositor gone while the window opens, at any moment of it: one
// line at most, the program's own, and the status of a window that cannot be had (2,
// with --window) or of a game cut short (255); never the X library's own ending.
TEST_P(WindowExit, DisplayGoingAwayWhileTheWindowOpens) {
  for (const int delay_ms : {0, 10, 20, 30, 40, 50, 60, 70, 80}) {
    SCOPED_TRACE(std::to_string(delay_ms) + " ms after the start");
    Desktop desktop(GetParam());
    WindowGame game(desktop.display(), {});
    std::this_thread::sleep_for(milliseconds(delay_ms));
    desktop.kill_display();
    // A compositor killed while the toolkit waits for it can leave the wait to the
    // program's bound on a display call (3 s), which may start after the kill.
    const std::optional<int> status = game.wait_for_exit(milliseconds(4500));
    EXPECT_TRUE(status == 2 || status == 255) << (status ? *status : -2) << "\n" << game.err();
    const std::string err = game.err();
    EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << err;
    if (!err.empty()) {
      EXPECT_TRUE(err.starts_with("gamberi: ")) << err;
    }
  }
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
