// The player's keys in the window: line editing, characters Windows-1252 has and those
// it lacks, typing ahead, the keypad's Enter, pasting, and a flood of keys none of which
// is lost.

#include <gtest/gtest.h>

#include "clipboard_owner.hpp"
#include "game_screens.hpp"
#include "window_game.hpp"

namespace {

using namespace game_screens;
using namespace window_test;

class WindowKeys : public ::testing::Test {
 protected:
  WindowId start() {
    // The characters the server's keyboard lacks get keys before the game reads the map.
    x_.map_keys(U"\u00e8\u20ac\u0416");
    game_.emplace(server_, Start{});
    return open_window(x_, *game_);
  }
  // Past the opening screen, to the first stake question, whose answer goes on row 9.
  WindowId to_first_question() {
    const WindowId w = start();
    x_.key("Return");
    expect_cells(x_, w, cells_, stake(1, 10, 0, 30), 25, 80, Cell{8, 0});
    return w;
  }

  XServer server_;
  XClient x_{server_.display()};
  CellReader cells_;
  std::optional<WindowGame> game_;
};

TEST_F(WindowKeys, BackspaceAndCharactersTheConsoleHasOrLacks) {
  const WindowId w = to_first_question();
  x_.type("12");
  x_.key("BackSpace");
  expect_cells(x_, w, cells_, stake(1, 10, 0, 30) + Rows{"1"}, 25, 80, Cell{8, 1});
  x_.key("BackSpace");
  x_.key("BackSpace");  // nothing left to erase: nothing happens
  x_.type("\u0416");    // Cyrillic: Windows-1252 has no such character
  x_.type("\u20ac\u00e8");
  expect_cells(x_, w, cells_, stake(1, 10, 0, 30) + Rows{"\u20ac\u00e8"}, 25, 80, Cell{8, 2});
  x_.key("BackSpace");
  x_.key("BackSpace");
  x_.type("0 0");
  x_.key("KP_Enter");
  expect_cells(x_, w, cells_, weather_bad(0, 0) + market(1, 10, 0, 30), 25, 80, Cell{23, 0});
}

// A line typed while the game shows the opening screen answers both stake questions.
TEST_F(WindowKeys, TypedAheadAnswersBothStakeQuestions) {
  const WindowId w = start();
  x_.key("Return");
  x_.type("3 4");
  x_.key("Return");
  expect_cells(x_, w, cells_, weather_bad(4, 12) + market(1, 6, 12, 30), 25, 80, Cell{23, 0});
}

// 511 sevens from row 9: six rows of 80, and 31 on row 15, the line's length.
Rows line_of_sevens() {
  Rows echo(6, std::string(80, '7'));
  echo.push_back(std::string(31, '7'));
  return echo;
}

// Ctrl+V and Shift+Insert type the clipboard: of 600 characters, 511 make the line. A
// large clipboard types what the line takes too, also where its owner hands it over in
// increments, as owners do with texts of some size.
TEST_F(WindowKeys, PasteTypesTheClipboardUpToTheLinesLength) {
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
    SCOPED_TRACE(c.name);
    XServer server;
    XClient x(server.display());
    WindowGame game(server, {});
    const WindowId w = open_window(x, game);
    x.key("Return");
    expect_cells(x, w, cells_, stake(1, 10, 0, 30), 25, 80, Cell{8, 0});
    ClipboardOwner clipboard(server.display(), std::string(c.size, '7'),
                             {true, c.increments_of, 0});
    x.key(c.key, c.ctrl, c.shift);
    expect_cells(x, w, cells_, stake(1, 10, 0, 30) + line_of_sevens(), 25, 80, Cell{14, 31});
    EXPECT_TRUE(eventually([&] { return clipboard.served() == 1; })) << clipboard.served();
    EXPECT_EQ(x.bells(), 0);
  }
}

// A clipboard owner that never answers: the paste waits for it asleep, gives up, rings
// the bell, and leaves the clipboard to its owner; the game goes on.
TEST_F(WindowKeys, AClipboardOwnerThatDoesNotAnswer) {
  const WindowId w = to_first_question();
  ClipboardOwner clipboard(server_.display(), "4 6", {false, 0, 0});
  const long ticks = game_->cpu_ticks();
  x_.key("v", true);
  ASSERT_TRUE(eventually([&] { return clipboard.asked() > 0; }));
  EXPECT_TRUE(eventually([&] { return x_.bells() > 0; }, std::chrono::seconds(5)));
  EXPECT_LE(game_->cpu_ticks() - ticks, 10);
  EXPECT_TRUE(clipboard.owns());
  x_.type("0 0");
  x_.key("Return");
  expect_cells(x_, w, cells_, weather_bad(0, 0) + market(1, 10, 0, 30), 25, 80, Cell{23, 0});
  EXPECT_TRUE(clipboard.owns());
}

// An owner that hangs halfway through a text in increments: what came is typed, as far
// as the line takes it, and the bell says that the rest did not come.
TEST_F(WindowKeys, AClipboardOwnerThatHangsHalfway) {
  const WindowId w = to_first_question();
  ClipboardOwner clipboard(server_.display(), std::string(1 << 20, '7'), {true, 64 << 10, 2});
  x_.key("v", true);
  expect_cells(x_, w, cells_, stake(1, 10, 0, 30) + line_of_sevens(), 25, 80, Cell{14, 31});
  EXPECT_TRUE(eventually([&] { return x_.bells() > 0; }, std::chrono::seconds(5)));
  EXPECT_EQ(clipboard.served(), 0);
  EXPECT_TRUE(clipboard.owns());
}

// More than a paste takes (16 MiB): its start is typed, as far as the line takes it,
// and the bell says that the rest was left.
TEST_F(WindowKeys, APasteTooLargeTypesItsStartAndRings) {
  const WindowId w = to_first_question();
  ClipboardOwner clipboard(server_.display(), std::string(std::size_t{17} << 20, '7'),
                           {true, 1 << 20, 0});
  x_.key("v", true);
  expect_cells(x_, w, cells_, stake(1, 10, 0, 30) + line_of_sevens(), 25, 80, Cell{14, 31});
  EXPECT_TRUE(eventually([&] { return x_.bells() > 0; }, std::chrono::seconds(5)));
  EXPECT_TRUE(clipboard.owns());
}

// Line ends in the clipboard are Enter (CR LF one of them, a lone CR another), and its
// tabs are ignored as typed ones are.
TEST_F(WindowKeys, PastedLinesAnswerQuestionsInTurn) {
  const WindowId w = to_first_question();
  ClipboardOwner clipboard(server_.display(), "0\t 0\r\n6\r0 0");
  x_.key("v", true);
  expect_cells(x_, w, cells_, summary(0, 1, 10) + stake(1, 10, 0, 29) + Rows{"0 0"}, 25, 80,
               Cell{12, 3});
}

// Every key of a whole game sent at once, 2047 of them without a pause, each one
// needed: the stakes are typed with a digit erased again and again, and a lost digit,
// erase or Enter would change the stakes, and with them the score.
TEST_F(WindowKeys, NoKeyIsLostInAFlood) {
  const WindowId w = start();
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
  ASSERT_EQ(keys.size(), 2047u);
  for (const std::string& k : keys) x_.key(k);
  expect_cells(x_, w, cells_, end_screen(70), 25, 80, Cell{2, 36});
}

}  // namespace
