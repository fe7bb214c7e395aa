// The player's keys in the window: line editing, characters Windows-1252 has and those
// it lacks, typing ahead, the keypad's Enter, pasting, and a flood of keys none of which
// is lost.

#include <gtest/gtest.h>

#include "desktop.hpp"
#include "game_screens.hpp"
#include "window_game.hpp"

namespace {

using namespace game_screens;
using namespace window_test;

// The same on either window system, typed into the X server either way.
class WindowKeys : public ::testing::TestWithParam<WindowSystem> {
 protected:
  WindowGame& start() {
    game_.emplace(desktop_.display(), Start{});
    window_ = desktop_.open_window(*game_);
    return *game_;
  }
  // Past the opening screen, to the first stake question, whose answer goes on row 9.
  void to_first_question() {
    start();
    x_.key("Return");
    expect_cells(*window_, cells_, stake(1, 10, 0, 30), 25, 80, Cell{8, 0});
  }

  // The characters the server's keyboard lacks get keys before the game reads the map.
  Desktop desktop_{GetParam(), U"\u00e8\u20ac\u0416"};
  XClient& x_ = desktop_.x();
  CellReader cells_;
  std::optional<WindowGame> game_;
  std::unique_ptr<GameWindow> window_;
};

INSTANTIATE_TEST_SUITE_P(, WindowKeys, ::testing::Values(WindowSystem::x11, WindowSystem::wayland),
                         [](const auto& info) { return name_of(info.param); });

TEST_P(WindowKeys, BackspaceAndCharactersTheConsoleHasOrLacks) {
  to_first_question();
  x_.type("12");
  x_.key("BackSpace");
  expect_cells(*window_, cells_, stake(1, 10, 0, 30) + Rows{"1"}, 25, 80, Cell{8, 1});
  x_.key("BackSpace");
  x_.key("BackSpace");  // nothing left to erase: nothing happens
  expect_cells(*window_, cells_, stake(1, 10, 0, 30), 25, 80, Cell{8, 0});
  x_.type("\u0416");  // Cyrillic: Windows-1252 has no such character
  x_.type("\u20ac\u00e8");
  expect_cells(*window_, cells_, stake(1, 10, 0, 30) + Rows{"\u20ac\u00e8"}, 25, 80, Cell{8, 2});
  x_.key("BackSpace");
  x_.key("BackSpace");
  x_.type("0 0");
  x_.key("KP_Enter");
  expect_cells(*window_, cells_, weather_bad(0, 0) + market(1, 10, 0, 30), 25, 80, Cell{23, 0});
}

// A line typed while the game shows the opening screen answers both stake questions.
TEST_P(WindowKeys, TypedAheadAnswersBothStakeQuestions) {
  start();
  x_.key("Return");
  x_.type("3 4");
  x_.key("Return");
  expect_cells(*window_, cells_, weather_bad(4, 12) + market(1, 6, 12, 30), 25, 80, Cell{23, 0});
}

// Pasting, on either window system: the clipboard's owner is an X client, or a
// Wayland client of the compositor. Wayland has no bell: there only the text tells. On
// X11 the program reads the clipboard itself; on Wayland the toolkit does, and gives an
// owner only some milliseconds for each piece of its text: one that pauses between
// them has the rest of its text lost, and those cases are X11's alone.
class WindowPaste : public ::testing::TestWithParam<WindowSystem> {
 protected:
  // The game at its first stake question on `desktop`, whose answer goes on row 9.
  static std::unique_ptr<GameWindow> to_first_question(Desktop& desktop, WindowGame& game) {
    auto w = desktop.open_window(game);
    desktop.x().key("Return");
    expect_cells(*w, CellReader(), stake(1, 10, 0, 30), 25, 80, Cell{8, 0});
    return w;
  }
  void to_first_question() { window_ = to_first_question(desktop_, game_); }
  // Whether the X server's bell rang, within a while.
  bool rang() {
    return eventually([&] { return x_.bells() > 0; }, std::chrono::seconds(5));
  }
  bool x11() const { return GetParam() == WindowSystem::x11; }

  Desktop desktop_{GetParam()};
  XClient& x_ = desktop_.x();
  CellReader cells_;
  WindowGame game_{desktop_.display(), Start{}};
  std::unique_ptr<GameWindow> window_;
};

INSTANTIATE_TEST_SUITE_P(, WindowPaste, ::testing::Values(WindowSystem::x11, WindowSystem::wayland),
                         [](const auto& info) { return name_of(info.param); });

// 511 sevens from row 9: six rows of 80, and 31 on row 15, the line's length.
Rows line_of_sevens() {
  Rows echo(6, std::string(80, '7'));
  echo.push_back(std::string(31, '7'));
  return echo;
}

// Ctrl+V and Shift+Insert type the clipboard: of 600 characters, 511 make the line. A
// large clipboard types what the line takes too, also where its owner hands it over in
// pieces (on X11, in increments), as owners do with texts of some size; and the whole
// of it is read.
TEST_P(WindowPaste, PasteTypesTheClipboardUpToTheLinesLength) {
  const struct {
    const char* name;
    const char* key;
    bool ctrl;
    bool shift;
    std::size_t size;
    std::size_t increments_of;
  } cases[] = {
      {"Ctrl+V", "v", true, false, 600, 0},
      {"Shift+Insert", "Insert", false, true, 600, 0},
      {"a megabyte at once", "v", true, false, std::size_t{1} << 20, 0},
      {"two megabytes in increments", "v", true, false, std::size_t{2} << 20, 64 << 10},
      {"five megabytes in large increments", "v", true, false, std::size_t{5} << 20, 1 << 20},
  };
  for (const auto& c : cases) {
    if (!x11() && c.increments_of > 0) continue;
    SCOPED_TRACE(c.name);
    Desktop desktop(GetParam());
    WindowGame game(desktop.display(), {});
    const auto w = to_first_question(desktop, game);
    const auto clipboard = desktop.own_clipboard(std::string(c.size, '7'), {true, c.increments_of});
    desktop.x().key(c.key, c.ctrl, c.shift);
    expect_cells(*w, cells_, stake(1, 10, 0, 30) + line_of_sevens(), 25, 80, Cell{14, 31});
    EXPECT_TRUE(eventually([&] { return clipboard->served() == 1; })) << clipboard->served();
    if (x11()) {
      EXPECT_EQ(desktop.x().bells(), 0);
    }
  }
}

// A whole game pasted, from an owner that hands it over a turn at a time with a pause
// between: each line answers its question in turn, to the final score. (X11's alone:
// see WindowPaste.)
TEST(X11Paste, AWholeGameHandedOverATurnAtATime) {
  Desktop desktop(WindowSystem::x11);
  WindowGame game(desktop.display(), {});
  const auto w = desktop.open_window(game);
  const auto clipboard = desktop.own_clipboard(whole_game_input(), {true, 6});
  desktop.x().key("v", true);
  expect_cells(*w, CellReader(), end_screen(70), 25, 80, Cell{2, 36});
  EXPECT_EQ(clipboard->served(), 1);
}

// A clipboard owner that never answers: the paste waits for it asleep, gives up, rings
// the bell, and leaves the clipboard to its owner; the game goes on.
TEST_P(WindowPaste, AClipboardOwnerThatDoesNotAnswer) {
  to_first_question();
  const auto clipboard = desktop_.own_clipboard("4 6", {false});
  const long ticks = game_.cpu_ticks();
  x_.key("v", true);
  ASSERT_TRUE(eventually([&] { return clipboard->asked() > 0; }));
  if (x11()) {
    EXPECT_TRUE(rang());
  }
  EXPECT_LE(game_.cpu_ticks() - ticks, 10);
  EXPECT_TRUE(clipboard->owns());
  x_.type("0 0");
  x_.key("Return");
  expect_cells(*window_, cells_, weather_bad(0, 0) + market(1, 10, 0, 30), 25, 80, Cell{23, 0});
  EXPECT_TRUE(clipboard->owns());
}

// An owner that hangs halfway through a text in increments: what came is typed, as far
// as the line takes it, and the bell says that the rest did not come.
TEST_P(WindowPaste, AClipboardOwnerThatHangsHalfway) {
  to_first_question();
  const auto clipboard = desktop_.own_clipboard(std::string(1 << 20, '7'), {true, 64 << 10, 2});
  x_.key("v", true);
  expect_cells(*window_, cells_, stake(1, 10, 0, 30) + line_of_sevens(), 25, 80, Cell{14, 31});
  if (x11()) {
    EXPECT_TRUE(rang());
  }
  EXPECT_EQ(clipboard->served(), 0);
  EXPECT_TRUE(clipboard->owns());
}

// More than a paste takes (16 MiB): its start is typed, as far as the line takes it,
// and the bell says that the rest was left.
TEST_P(WindowPaste, APasteTooLargeTypesItsStartAndRings) {
  to_first_question();
  const auto clipboard =
      desktop_.own_clipboard(std::string(std::size_t{17} << 20, '7'), {true, 1 << 20});
  x_.key("v", true);
  expect_cells(*window_, cells_, stake(1, 10, 0, 30) + line_of_sevens(), 25, 80, Cell{14, 31});
  if (x11()) {
    EXPECT_TRUE(rang());
  }
  EXPECT_TRUE(clipboard->owns());
}

// Line ends in the clipboard are Enter (CR LF one of them, a lone CR another), and its
// tabs are ignored as typed ones are.
TEST_P(WindowPaste, PastedLinesAnswerQuestionsInTurn) {
  to_first_question();
  const auto clipboard = desktop_.own_clipboard("0\t 0\r\n6\r0 0");
  x_.key("v", true);
  expect_cells(*window_, cells_, summary(0, 1, 10) + stake(1, 10, 0, 29) + Rows{"0 0"}, 25, 80,
               Cell{12, 3});
}

// Every key of a whole game, 2047 of them, each one needed: the stakes are typed with a
// digit erased again and again, and a lost digit, erase or Enter would change the
// stakes, and with them the score.
std::vector<std::string> flood_of_keys() {
  std::vector<std::string> keys = {"Return"};
  const auto answer = [&](const std::string& digit) {
    keys.push_back(digit);
    for (int i = 0; i < 15; ++i) keys.insert(keys.end(), {"9", "BackSpace"});
  };
  for (int turn = 0; turn < 31; ++turn) {
    answer("0");
    keys.push_back("space");
    answer("0");
    keys.insert(keys.end(), {"Return", "6", "Return"});
  }
  return keys;
}

// All sent at once, without a pause.
TEST_P(WindowKeys, NoKeyIsLostInAFlood) {
  start();
  const std::vector<std::string> keys = flood_of_keys();
  ASSERT_EQ(keys.size(), 2047u);
  desktop_.press_at_once(*game_, keys);
  expect_cells(*window_, cells_, end_screen(70), 25, 80, Cell{2, 36});
}

// Keys that come faster than the window is drawn are drawn together, once the game has
// caught up with them: a frame for each would keep it from reading the compositor's
// events, which pile up in a connection that holds only so many. What the game sends
// the compositor tells how many frames it drew (each a commit of a surface).
TEST(WaylandKeys, AFloodIsDrawnInAFewFramesNotOneAKey) {
  Desktop desktop(WindowSystem::wayland);
  WindowGame game(desktop.display(), {});
  const auto w = desktop.open_window(game);
  const auto frames = [&] {
    const std::string log = game.protocol();
    std::size_t n = 0;
    for (std::size_t at = 0; (at = log.find(".commit()", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  const std::size_t before = frames();
  const std::vector<std::string> keys = flood_of_keys();
  desktop.press_at_once(game, keys);
  expect_cells(*w, CellReader(), end_screen(70), 25, 80, Cell{2, 36});
  EXPECT_LE(frames() - before, keys.size() / 8);
}

}  // namespace
