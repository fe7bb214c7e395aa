// The game in a real terminal: what the player sees after each answer, the keys of a
// line, the inactive console, and terminals of other sizes.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game_screens.hpp"
#include "tmux_driver.hpp"

namespace {

using namespace game_screens;
using tmux_driver::cells;
using tmux_driver::column_of;
using tmux_driver::Pane;
using tmux_driver::Snapshot;
using tmux_driver::utf8;

// The expected snapshot for a terminal of the screen's own size. x and y count from 0, so an
// answer typed on row 9 has y = 8, and x is also the number of cells before the cursor. Pass
// another title only where the console is no longer running.
Snapshot shown(Rows rows, int x, int y, std::string title = running_title()) {
  return Snapshot{padded(std::move(rows)), x, y, std::move(title)};
}

// Past the opening screen, to the first stake question, whose answer goes on row 9.
void to_first_question(Pane& pane) {
  // An ASSERT that fails here returns from this helper alone, and the calling test goes on to its
  // own checks. Waiting for each screen before the next key tells a wrong opening from a wrong
  // first question.
  ASSERT_EQ(pane.wait_for(opening_screen()), opening_screen());
  pane.keys({"Enter"});
  ASSERT_EQ(pane.wait_for(first_question_screen()), first_question_screen());
}

TEST(TerminalGame, OpeningScreen) {
  Pane pane(game_command());
  EXPECT_EQ(pane.wait_for(opening_screen()), opening_screen());
  // The cursor marks the cell where the answer goes while the read waits.
  EXPECT_EQ(pane.format("#{cursor_flag}"), "1");

  const std::string row5 = pane.rows()[4];
  // Widths are counted in cells, not bytes: the ù of "più" takes two bytes in UTF-8 but one cell,
  // so byte offsets would put "possibili" too far right.
  EXPECT_EQ(cells(row5).size(), 47u) << row5;
  EXPECT_EQ(column_of(row5, "più"), 29);
  EXPECT_EQ(column_of(row5, "possibili"), 39);
}

TEST(TerminalGame, RefusedStakeIsAskedAgain) {
  Pane pane(game_command());
  to_first_question(pane);
  // One line answers both stake questions: 6 inside and 5 outside make 11, one more than the 10
  // owned. The refusal puts two rows above the question, which moves the cursor from row 8 to 10,
  // counted from 0.
  pane.keys({"6 5", "Enter"});
  const Snapshot expected = shown(
      Rows{"Non puoi mettere in gioco più gamberi di quanti ne hai", ""} + stake(1, 10, 0, 30), 0,
      10);
  EXPECT_EQ(pane.wait_for(expected), expected);
}

TEST(TerminalGame, OneTurnFromEndToEnd) {
  Pane pane(game_command());
  to_first_question(pane);

  // 4 inside, 6 outside. In bad weather the 6 are lost and each of the 4 earns 4, hence 16 coins
  // and 4 shrimps in the market that follows.
  pane.keys({"4 6", "Enter"});
  const Snapshot harvest = shown(weather_bad(6, 16) + market(1, 4, 16, 30), 0, 23);
  ASSERT_EQ(pane.wait_for(harvest), harvest);
  const Rows rows = pane.rows();
  EXPECT_EQ(column_of(rows[9], "MERCATINO DEL PESCATORE"), 1);
  EXPECT_EQ(column_of(rows[9], "Costo"), 41);
  const struct {
    int row;
    const char* price;
  } prices[] = {{11, "5"}, {13, "100"}, {15, "150"}, {17, "2"}, {19, "50"}};
  for (const auto& p : prices) {
    SCOPED_TRACE(rows[p.row]);
    const std::u32string row = cells(rows[p.row]);
    // Guards the two accesses below: index 39 must exist, and substr(40) must have something to
    // return. Index 40 is column 41 for column_of, which counts from 1, so each price starts right
    // under "Costo". As the whole rest of the row is compared, nothing may follow the price.
    ASSERT_GT(row.size(), 40u);
    EXPECT_EQ(row[39], U' ');
    EXPECT_EQ(utf8(row.substr(40)), p.price);
  }

  // Choice 6 leaves the market and ends the turn: 4 shrimps and 16 coins carry over, and the last
  // number of the stake screen falls from 30 to 29.
  pane.keys({"6", "Enter"});
  const Snapshot next_turn = shown(summary(16, 1, 4) + stake(1, 4, 16, 29), 0, 12);
  EXPECT_EQ(pane.wait_for(next_turn), next_turn);
}

TEST(TerminalGame, MarketScreenScrollsAfterARefusedPurchase) {
  Pane pane(game_command());
  to_first_question(pane);
  pane.keys({"0 0", "Enter"});
  const Snapshot harvest = shown(weather_bad(0, 0) + market(1, 10, 0, 30), 0, 23);
  ASSERT_EQ(pane.wait_for(harvest), harvest);

  pane.keys({"1", "Enter"});
  const Snapshot asked = shown(summary(0, 1, 10) + Rows{"Quanti gamberi vuoi comprare?"}, 0, 5);
  ASSERT_EQ(pane.wait_for(asked), asked);

  // 28 rows: the summary's three lines have gone off the top.
  pane.keys({"1", "Enter"});
  const Rows scrolled =
      Rows{"", "Quanti gamberi vuoi comprare?", "1", "Non hai abbastanza soldi", ""} +
      market(1, 10, 0, 30);
  // Five rows of purchase dialogue and 19 of market fill indexes 0 to 23, which leaves the cursor
  // on index 24, the last row of the screen. If the market's length changes, this check fails
  // before the less obvious screen comparison.
  ASSERT_EQ(scrolled.size(), 24u);
  const Snapshot refused = shown(scrolled, 0, 24);
  ASSERT_EQ(pane.wait_for(refused), refused);

  // No Enter here: the digit alone must show on the bottom row without scrolling the screen again.
  pane.keys({"6"});
  const Snapshot choice = shown(scrolled + Rows{"6"}, 1, 24);
  EXPECT_EQ(pane.wait_for(choice), choice);
}

TEST(TerminalGame, WholeGameEndsOnTheInactiveEndScreen) {
  Pane pane(game_command());
  // All of it typed ahead at once: keys wait in the terminal until a read takes them.
  pane.keys(whole_game_keys());

  // The cursor stays right behind the score: one cell of margin, 33 cells of sentence and two
  // digits give x = 36.
  const Snapshot end{inactive_view(end_screen(70)), 36, 2, inactive_title()};
  ASSERT_EQ(pane.wait_for(end), end);
  const std::string row3 = pane.rows()[2];
  EXPECT_EQ(column_of(row3, "Il tuo punteggio finale è stato: "), 2);
  EXPECT_EQ(column_of(row3, "70"), 35);

  pane.keys({"Enter"});
  // A game played to its end exits with 0, even though a key had to close the console; a break
  // exits with 255.
  EXPECT_EQ(pane.wait_for_exit(), 0);
}

TEST(TerminalGame, GameWithTradesEndsWithTheScoreTheRulesGive) {
  // The scripted game of the benchmarks: trades in many turns, worked out by hand to
  // end with 476 (see the pipe tests).
  std::ifstream script(GAMBERI_SOURCE_DIR "/bench/scripted-game.txt");
  ASSERT_TRUE(script);
  Pane pane(game_command());
  std::vector<std::string> keys;
  for (std::string line; std::getline(script, line);) {
    // getline drops the newline, so Enter is added for every line, and an empty line of the script
    // becomes Enter alone.
    if (!line.empty()) keys.push_back(line);
    keys.push_back("Enter");
  }
  pane.keys(keys);
  // Three digits instead of two put the cursor at 37, one cell further than after a score of 70.
  const Snapshot end{inactive_view(end_screen(476)), 37, 2, inactive_title()};
  ASSERT_EQ(pane.wait_for(end), end);
  pane.keys({"q"});
  EXPECT_EQ(pane.wait_for_exit(), 0);
}

TEST(TerminalGame, LineEditingKeys) {
  Pane pane(game_command());
  to_first_question(pane);
  const Rows question = stake(1, 10, 0, 30);

  // The steps share one pane, and each starts from the line the one before it left. Adding,
  // removing or reordering a step changes what the later ones must expect.
  const struct {
    const char* what;
    std::vector<std::string> keys;
    Rows rows_after_question;
    int x, y;
  } steps[] = {
      {"typed digits", {"12"}, {"12"}, 2, 8},
      {"Backspace as DEL", {"BSpace"}, {"1"}, 1, 8},
      {"Backspace as Ctrl+H", {"C-h"}, {""}, 0, 8},
      {"Backspace on an empty line, then a digit", {"BSpace", "5"}, {"5"}, 1, 8},
      {"Backspace again", {"BSpace"}, {""}, 0, 8},
      {"characters of Windows-1252 echo as typed", {"è€"}, {"è€"}, 2, 8},
      {"ÿ shows as a blank", {"ÿ"}, {"è€"}, 3, 8},
      {"a character Windows-1252 lacks is ignored", {"中"}, {"è€"}, 3, 8},
      {"they all come off again", {"BSpace", "BSpace", "BSpace"}, {""}, 0, 8},
      {"Enter alone (Ctrl+J) answers nothing", {"C-j"}, {"", ""}, 0, 9},
      {"Tab, Escape and keys without a character are ignored",
       {"1", "Tab", "Left", "Up", "Home", "End", "F1", "DC", "IC", "PPage", "NPage", "Escape", "0"},
       {"", "10"},
       2,
       9},
      {"the numeric keypad types digits", {"KP1", "KP0"}, {"", "1010"}, 4, 9},
      {"and they come off again", {"BSpace", "BSpace"}, {"", "10"}, 2, 9},
      {"a key sequence the terminal description lacks is ignored", {}, {"", "10"}, 2, 9},
      {"the keypad's Enter ends the line",
       {"KPEnter"},
       {"", "10", "Quanti gamberi vuoi tenere fuori?"},
       0,
       11},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // An empty key list marks the step sent as raw bytes. Both sequences must be swallowed whole:
    // if one were taken apart, its digits would land on the line behind "10".
    if (step.keys.empty()) {
      pane.bytes("\x1b[99;5~\x1bO5R");
    } else {
      pane.keys(step.keys);
    }
    // The x of a step counts characters on the line, not visible ones: after ÿ the row still reads
    // "è€" but x is 3, which is why three backspaces are needed to empty it.
    const Snapshot expected = shown(question + step.rows_after_question, step.x, step.y);
    ASSERT_EQ(pane.wait_for(expected), expected);
  }

  // Only "10" reached the line: 10 shrimps inside earn 40 in bad weather.
  pane.keys({"0", "Enter"});
  const Snapshot harvest = shown(weather_bad(0, 40) + market(1, 10, 40, 30), 0, 23);
  EXPECT_EQ(pane.wait_for(harvest), harvest);
}

TEST(TerminalGame, LineTypedAheadAnswersBothStakeQuestions) {
  Pane pane(game_command());
  // Typed before the game has even drawn its first screen.
  pane.keys({"Enter", "3 4", "Enter"});
  // The keys typed early must survive the start of the game and the clearing of the opening. 3
  // inside earn 12, and the 4 outside are lost, leaving 6 of 10.
  const Snapshot harvest = shown(weather_bad(4, 12) + market(1, 6, 12, 30), 0, 23);
  EXPECT_EQ(pane.wait_for(harvest), harvest);
}

TEST(TerminalGame, BreakAndEndOfInputLeaveTheConsoleInactive) {
  const struct {
    const char* what;
    const char* typed;
    const char* key;
    Rows rows_after_question;
    int x, y;
    const char* close;
  } cases[] = {
      {"Ctrl+C drops the line", "12", "C-c", {"12"}, 2, 8, "Enter"},
      {"Ctrl+\\ stands for Ctrl+Break", "", "C-\\", {}, 0, 8, "q"},
      {"Ctrl+D ends input at an empty line", "", "C-d", {}, 0, 8, "Escape"},
      {"Ctrl+D ends input after the line's number",
       "7",
       "C-d",
       {"7Quanti gamberi vuoi tenere fuori?"},
       0,
       9,
       "C-d"},
      {"Ctrl+C, closed with Ctrl+C", "5", "C-c", {"5"}, 1, 8, "C-c"},
  };
  // Every case ends its game, so each needs a pane of its own.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pane pane(game_command());
    to_first_question(pane);
    if (*c.typed != '\0') pane.keys({c.typed});
    pane.keys({c.key});
    const Snapshot inactive{inactive_view(stake(1, 10, 0, 30) + c.rows_after_question), c.x, c.y,
                            inactive_title()};
    // The closing key may be the very key that caused the break, as with Ctrl+C twice. Waiting for
    // the inactive screen makes sure that the second press reaches the inactive console and not
    // the question.
    ASSERT_EQ(pane.wait_for(inactive), inactive);
    pane.keys({c.close});
    EXPECT_EQ(pane.wait_for_exit(), 255);
  }
}

TEST(TerminalGame, SmallerTerminalShowsTheViewAroundTheCursor) {
  Pane pane(game_command(), 40, 10);
  const Rows screen = padded(opening());
  // top and left are the screen cell at the view's top left, x and y the cursor inside the view.
  // The cursor is at column 31, row 19 of the screen, so 20x5 gives left = 31 - 19 = 12 and top =
  // 19 - 4 = 15: the view moves just far enough to keep it in sight.
  const struct {
    const char* what;
    int cols, rows;
    int top, left;
    int x, y;
  } views[] = {
      {"40x10: the rows up to the cursor's", 40, 10, 10, 0, 31, 9},
      {"20x5: the cursor's column in the last one", 20, 5, 15, 12, 19, 4},
      {"1x1: the cursor's cell", 1, 1, 19, 31, 0, 0},
      {"80x25: the whole screen", 80, 25, 0, 0, 31, 19},
      {"40x10 again", 40, 10, 10, 0, 31, 9},
  };
  bool first = true;
  for (const auto& v : views) {
    SCOPED_TRACE(v.what);
    // Every size after the first is a resize while the read waits.
    if (!first) pane.resize(v.cols, v.rows);
    first = false;
    const Snapshot expected{crop(screen, v.top, v.left, v.rows, v.cols), v.x, v.y, running_title()};
    ASSERT_EQ(pane.wait_for(expected), expected);
  }

  // A clear takes the view back to the top left corner.
  pane.keys({"Enter"});
  // Row 8 fits in a view of 10 rows that starts at the top, so neither top nor left has to move.
  const Snapshot question{crop(padded(stake(1, 10, 0, 30)), 0, 0, 10, 40), 0, 8, running_title()};
  EXPECT_EQ(pane.wait_for(question), question);
}

TEST(TerminalGame, LargerTerminalShowsTheScreenAtItsTopLeft) {
  Pane pane(game_command(), 100, 30);
  const Snapshot running{padded(opening(), 30), 31, 19, running_title()};
  ASSERT_EQ(pane.wait_for(running), running);

  // Below the screen there is room to say how the inactive console closes.
  pane.keys({"C-c"});
  const Snapshot inactive{inactive_view(opening(), 30), 31, 19, inactive_title()};
  ASSERT_EQ(pane.wait_for(inactive), inactive);

  // The view still follows the terminal's size; the hint goes over its bottom row.
  pane.resize(40, 10);
  // The crop comes first and the hint second, because the hint belongs to the terminal's bottom
  // row, not to the screen's. Here that is also the cursor's row, 19 - 10 = 9, and the cursor
  // keeps its place.
  const Snapshot small{inactive_view(crop(padded(opening()), 10, 0, 10, 40), 10), 31, 9,
                       inactive_title()};
  ASSERT_EQ(pane.wait_for(small), small);
  // Growing back must also restore the row that the hint covered, so the same snapshot as before
  // the shrink is expected.
  pane.resize(100, 30);
  ASSERT_EQ(pane.wait_for(inactive), inactive);
  pane.keys({"q"});
  EXPECT_EQ(pane.wait_for_exit(), 255);
}

}  // namespace
