// Every way out of the window's game and the status it ends with; the window going
// away under it; and a window that waits costs nothing.

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <thread>

#include "game_screens.hpp"
#include "process_facts.hpp"
#include "window_game.hpp"

namespace {

using namespace game_screens;
using namespace window_test;
using std::chrono::milliseconds;

TEST(WindowExit, EveryWayOutWithItsStatus) {
  const struct {
    const char* name;
    // What the player or the desktop does at the opening screen's prompt.
    std::function<void(XClient&, WindowId, WindowGame&)> act;
    bool inactive;  // the console then waits, inactive, for the close button
    int status;
  } cases[] = {
      {"the final score, keys that change nothing, the close button",
       [](XClient& x, WindowId w, WindowGame&) {
         type_input(x, whole_game_input());
         ASSERT_TRUE(eventually([&] { return x.title(w) == inactive_title(); }));
         x.type("12");
         x.key("Return");
         x.key("c", true);
         x.key("Pause");
         x.key("z", true);
       },
       true, 0},
      {"the close button at a question", [](XClient&, WindowId, WindowGame&) {}, false, 255},
      {"Ctrl+C", [](XClient& x, WindowId, WindowGame&) { x.key("c", true); }, true, 255},
      {"the Break key", [](XClient& x, WindowId, WindowGame&) { x.key("Pause", true); }, true, 255},
      {"Ctrl+Z, end of input", [](XClient& x, WindowId, WindowGame&) { x.key("z", true); }, true,
       255},
      {"Ctrl+D, end of input", [](XClient& x, WindowId, WindowGame&) { x.key("d", true); }, true,
       255},
      {"SIGINT", [](XClient&, WindowId, WindowGame& g) { kill(g.pid(), SIGINT); }, true, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XServer server;
    XClient x(server.display());
    WindowGame game(server, {});
    const WindowId w = open_window(x, game);
    ASSERT_TRUE(eventually([&] { return x.title(w) == running_title(); }));
    c.act(x, w, game);
    if (c.inactive) {
      EXPECT_TRUE(eventually([&] { return x.title(w) == inactive_title(); })) << x.title(w);
      // Inactive, it waits for the window to be closed, however long that takes.
      std::this_thread::sleep_for(milliseconds(300));
      EXPECT_TRUE(game.running());
    }
    x.close(w);
    EXPECT_EQ(game.wait_for_exit(milliseconds(2000)), c.status) << game.err();
    EXPECT_EQ(game.err(), "");
  }
}

// SIGHUP and SIGTERM end the game at once, as they end it on a terminal; once the game
// is over they end the inactive console with the game's status.
TEST(WindowExit, HangUpAndTerminate) {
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
    XServer server;
    XClient x(server.display());
    WindowGame game(server, {});
    const WindowId w = open_window(x, game);
    if (c.after_the_end) type_input(x, whole_game_input());
    const std::string title = c.after_the_end ? inactive_title() : running_title();
    ASSERT_TRUE(eventually([&] { return x.title(w) == title; }));
    kill(game.pid(), c.signal);
    EXPECT_EQ(game.wait_for_exit(milliseconds(1000)), c.status) << game.err();
  }
}

// A hang-up that the game was started to ignore (nohup) stays ignored, as on the
// terminal and on plain streams; SIGTERM still ends it.
TEST(WindowExit, HangUpIgnoredAtStartStaysIgnored) {
  XServer server;
  XClient x(server.display());
  Start start;
  start.wrapper = {"nohup"};
  WindowGame game(server, start);
  const auto w = x.wait_for_window(game.pid(), std::chrono::seconds(10));
  ASSERT_TRUE(w) << game.err();
  ASSERT_TRUE(eventually([&] { return x.title(*w) == running_title(); }));
  kill(game.pid(), SIGHUP);
  EXPECT_EQ(game.wait_for_exit(milliseconds(500)), std::nullopt) << game.err();
  kill(game.pid(), SIGTERM);
  EXPECT_EQ(game.wait_for_exit(milliseconds(1000)), 255) << game.err();
}

// An X server that goes away ends the game within a second, with 255, and without
// spinning on a connection that is no more.
TEST(WindowExit, DisplayGoingAway) {
  XServer server;
  WindowGame game(server, {});
  {
    XClient x(server.display());
    open_window(x, game);
  }
  std::this_thread::sleep_for(milliseconds(200));
  const long before = game.cpu_ticks();
  server.kill();
  EXPECT_TRUE(eventually([&] { return process_facts::ended(game.pid()); }, milliseconds(1000)));
  // A zombie's CPU time is all it used to the end.
  EXPECT_LE(game.cpu_ticks() - before, process_facts::kEndingCpuTicks);
  EXPECT_EQ(game.wait_for_exit(milliseconds(100)), 255) << game.err();
  EXPECT_EQ(game.err(), "");
}

// While the game waits, the program sleeps: two seconds cost it no CPU time to speak of
// and few wake-ups (the cursor's blink), where a polling loop would take hundreds.
TEST(WindowExit, IdleWhileItWaits) {
  XServer server;
  XClient x(server.display());
  WindowGame game(server, {});
  open_window(x, game);
  ASSERT_TRUE(eventually([&] { return process_facts::waits_for_input(game.pid()); }));
  std::this_thread::sleep_for(milliseconds(300));
  const long ticks = game.cpu_ticks();
  const long sleeps = process_facts::sleeps(game.pid());
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_LE(game.cpu_ticks() - ticks, 2);
  EXPECT_LE(process_facts::sleeps(game.pid()) - sleeps, 12);
  EXPECT_TRUE(game.running());
}

}  // namespace
