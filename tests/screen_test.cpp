/*
 * Pins down how console::Screen, 25 rows of 80 cells, turns written bytes into cells, a cursor, a
 * bell count, a set of changed rows and a view that follows the cursor. Each test writes to a
 * Screen of its own, then reads the state back. Screen counts rows and columns from 0, while the
 * case tables count from 1, so the helpers and checks convert between the two. Bells and changed
 * rows are handed over once: taking them resets them, which makes the order of calls matter.
 */
#include "console/screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using console::Screen;

// Takes a row counted from 0. On an all-blank row the search gives npos, and npos + 1 wraps to 0,
// so the whole string is erased.
std::string trimmed(const Screen& s, int row) {
  std::string r = s.row(row);
  r.erase(r.find_last_not_of(' ') + 1);
  return r;
}

// Turns the set into ascending row numbers counted from 1, so that it compares directly with the
// lists in the cases.
std::vector<int> rows_of(Screen::Rows rows) {
  std::vector<int> out;
  for (int r = 0; r < Screen::kRows; ++r) {
    if (rows.test(r)) out.push_back(r + 1);
  }
  return out;
}

// Rows 1 to 25 holding their numbers, the cursor behind the last.
std::string numbered_rows() {
  std::string text;
  // The line feed goes before a number, not after it: one behind 25 would scroll row 1 away.
  for (int r = 1; r <= Screen::kRows; ++r) text += (r > 1 ? "\n" : "") + std::to_string(r);
  return text;
}

std::vector<int> all_rows() {
  std::vector<int> out;
  for (int r = 1; r <= Screen::kRows; ++r) out.push_back(r);
  return out;
}

// Rows and columns in these cases are the player's, counted from 1.
struct ByteCase {
  const char* name;
  std::string bytes;
  int row;
  int col;
  std::string row1;  // row 1 with trailing blanks trimmed
};

// Tab stops lie 8 columns apart: column 8 goes to 9, column 9 to 17. From column 73 on no stop is
// left in the row, so the cursor goes to the start of the next.
TEST(ScreenWrite, ByteRules) {
  // Literals such as the one with 0xFF are split because a hex escape would take the following b
  // as one more digit.
  const ByteCase cases[] = {
      {"tab from column 1", "\t", 1, 9, ""},
      {"tab from column 8", "1234567\t", 1, 9, "1234567"},
      {"tab from a stop goes to the next", "12345678\t", 1, 17, "12345678"},
      {"tab from column 72", std::string(71, 'x') + "\t", 1, 73, std::string(71, 'x')},
      {"tab from column 73 ends the row", std::string(72, 'x') + "\t", 2, 1, std::string(72, 'x')},
      {"tab from column 80 ends the row", std::string(79, 'x') + "\t", 2, 1, std::string(79, 'x')},
      {"tab blanks what it passes", "abcdefghij\r\t", 1, 9, "        ij"},
      {"carriage return overwrites", "hello\rJE", 1, 3, "JEllo"},
      {"backspace in column 1", "\b", 1, 1, ""},
      {"backspace in column 5 blanks column 4", "abcd\b", 1, 4, "abc"},
      {"backspace never goes back a row", std::string(80, 'x') + "\b", 2, 1, std::string(80, 'x')},
      {"bell changes nothing", "ab\a", 1, 3, "ab"},
      {"0xFF is a blank",
       "a\xFF"
       "b",
       1, 4, "a b"},
      {"other controls go into a cell",
       "a\x01"
       "b",
       1, 4,
       "a\x01"
       "b"},
      {"high bytes take one cell each", "pi\xF9 \xA3", 1, 6, "pi\xF9 \xA3"},
      {"column 80 wraps at once", std::string(80, 'x'), 2, 1, std::string(80, 'x')},
      {"80 characters and a line feed leave an empty row", std::string(80, 'x') + "\n", 3, 1,
       std::string(80, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.write(c.bytes);
    EXPECT_EQ(s.cursor(), (Screen::Position{c.row - 1, c.col - 1}));
    EXPECT_EQ(trimmed(s, 0), c.row1);
  }
}

// The 80th character has already moved the cursor to row 2, so "yz" starts there without a line
// feed.
TEST(ScreenWrite, WrapContinuesOnNextRow) {
  Screen s;
  s.write(std::string(80, 'x') + "yz");
  EXPECT_EQ(trimmed(s, 1), "yz");
  s.write("\n");
  EXPECT_EQ(trimmed(s, 2), "");
}

TEST(ScreenWrite, ScrollKeepsNothingAboveTheTop) {
  Screen s;
  s.write("top");
  // From row 1, 24 line feeds just reach row 25; the next one scrolls.
  s.write(std::string(24, '\n'));
  EXPECT_EQ(s.cursor(), (Screen::Position{24, 0}));
  EXPECT_EQ(trimmed(s, 0), "top");
  s.write("\nlast");
  EXPECT_EQ(s.cursor(), (Screen::Position{24, 4}));
  for (int r = 0; r < 24; ++r) EXPECT_EQ(trimmed(s, r), "") << "row " << r + 1;
  EXPECT_EQ(trimmed(s, 24), "last");
}

// Filling column 80 scrolls at once: the text moves up to index 23 and the cursor waits on a blank
// last row.
TEST(ScreenWrite, WrapOnTheLastRowScrolls) {
  Screen s;
  s.write(std::string(24, '\n') + std::string(80, 'x'));
  EXPECT_EQ(trimmed(s, 23), std::string(80, 'x'));
  EXPECT_EQ(trimmed(s, 24), "");
  EXPECT_EQ(s.cursor(), (Screen::Position{24, 0}));
}

TEST(ScreenWrite, BellsAreCountedNotDrawn) {
  Screen s;
  s.write("\a\a");
  EXPECT_EQ(s.take_bells(), 2);
  EXPECT_EQ(s.take_bells(), 0);
}

// What a painter that redraws only the rows reported needs: every row whose cells
// changed, and none that the bytes left alone.
TEST(ScreenChangedRows, ReportsTheRowsWhoseCellsChanged) {
  // The tab case from column 73 first leaves x in columns 73 to 79, so blanking them is a real
  // change. In the last case the number 25 and 77 more characters fill 79 columns, and "y"
  // completes the row.
  const struct {
    const char* name;
    std::string before;
    std::string bytes;
    std::vector<int> rows;  // counted from 1
  } cases[] = {
      {"a character", "\n\n", "x", {3}},
      {"a wrap: the row written, not the next", std::string(79, 'x'), "y", {1}},
      {"a tab blanks what it passes", "\nab\r", "\t", {2}},
      {"a tab from column 73 ends its row",
       std::string(79, 'x') + "\r" + std::string(72, 'y'),
       "\t",
       {1}},
      {"a backspace blanks a cell", "ab", "\b", {1}},
      {"a bell, a carriage return and line feeds", "ab", "\a\r\n\n", {}},
      {"a scroll moves every row", numbered_rows(), "\n", all_rows()},
      {"a wrap on the last row scrolls", numbered_rows() + std::string(77, 'x'), "y", all_rows()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.write(c.before);
    // Discards the rows marked by the fresh screen and by the setup, leaving only what the bytes
    // under test change.
    s.take_changed_rows();
    s.write(c.bytes);
    EXPECT_EQ(rows_of(s.take_changed_rows()), c.rows);
    EXPECT_EQ(rows_of(s.take_changed_rows()), std::vector<int>{}) << "reported again";
  }
}

// Rows that were blank before the clear are reported too, not just the one holding "abc".
TEST(ScreenChangedRows, AFreshOrClearedScreenIsAllChanged) {
  Screen s;
  EXPECT_EQ(rows_of(s.take_changed_rows()), all_rows());
  s.write("abc");
  s.take_changed_rows();
  s.clear();
  EXPECT_EQ(rows_of(s.take_changed_rows()), all_rows());
}

TEST(ScreenClear, BlanksEverythingAndHomesCursorAndView) {
  Screen s;
  s.set_view_size(5, 20);
  s.write(std::string(30, '\n') + std::string(50, 'x'));
  // Without a view that has moved away, the check for its return to the origin would prove
  // nothing.
  ASSERT_NE(s.view_origin(), (Screen::Position{0, 0}));
  s.clear();
  for (int r = 0; r < Screen::kRows; ++r) EXPECT_EQ(s.row(r), std::string(80, ' '));
  EXPECT_EQ(s.cursor(), (Screen::Position{0, 0}));
  EXPECT_EQ(s.view_origin(), (Screen::Position{0, 0}));
  s.write("new");
  EXPECT_EQ(trimmed(s, 0), "new");
}

TEST(ScreenView, WholeScreenNeverMoves) {
  Screen s;
  // The cursor ends at index 79, the last column, which the full-width view still shows.
  s.write(std::string(40, '\n') + std::string(79, 'x'));
  EXPECT_EQ(s.view_origin(), (Screen::Position{0, 0}));
}

TEST(ScreenView, MovesByTheLeastAmountThatShowsTheCursor) {
  Screen s;
  s.set_view_size(10, 40);
  s.write(std::string(12, '\n'));  // cursor on row 13
  // Cursor index 12 must be the last of 10 visible rows: 12 - 9 = 3. In the same way, column index
  // 45 gives 45 - 39 = 6.
  EXPECT_EQ(s.view_origin(), (Screen::Position{3, 0}));
  s.write(std::string(45, 'x'));  // cursor in column 46
  EXPECT_EQ(s.view_origin(), (Screen::Position{3, 6}));
  s.write("\r");  // back to column 1: the view follows left, not further
  EXPECT_EQ(s.view_origin(), (Screen::Position{3, 0}));
  s.write(std::string(5, '\n'));
  EXPECT_EQ(s.view_origin(), (Screen::Position{8, 0}));
}

TEST(ScreenView, GrowingWindowStaysInsideTheScreen) {
  Screen s;
  s.set_view_size(5, 10);
  s.write(std::string(24, '\n') + std::string(70, 'x'));
  EXPECT_EQ(s.view_origin(), (Screen::Position{20, 61}));
  s.set_view_size(20, 60);
  // The old origin would reach past the edges, so it is pulled back to 25 - 20 = 5 and 80 - 60 =
  // 20.
  EXPECT_EQ(s.view_origin(), (Screen::Position{5, 20}));
  s.set_view_size(100, 300);
  EXPECT_EQ(s.view_origin(), (Screen::Position{0, 0}));
  EXPECT_EQ(s.view_rows(), 25);
  EXPECT_EQ(s.view_cols(), 80);
}

TEST(ScreenView, TinyWindowShowsTheCursorCell) {
  Screen s;
  s.set_view_size(0, -3);  // clamped to one cell
  s.write("abc\ndef");
  EXPECT_EQ(s.view_rows(), 1);
  EXPECT_EQ(s.view_cols(), 1);
  // With a single visible cell, the origin has to equal the cursor.
  EXPECT_EQ(s.view_origin(), s.cursor());
}

TEST(ScreenView, ScrolledByThePlayerWithinTheEdgesUntilTheNextWrite) {
  Screen s;
  s.set_view_size(12, 40);
  s.write(std::string(19, '\n') + std::string(31, 'x'));
  ASSERT_EQ(s.view_origin(), (Screen::Position{8, 0}));
  // The argument is the wanted origin, not a distance: from {8, 0} the view lands on {5, 3}. It is
  // clamped to rows 0 to 25 - 12 = 13 and columns 0 to 80 - 40 = 40.
  s.move_view({5, 3});
  EXPECT_EQ(s.view_origin(), (Screen::Position{5, 3}));  // the cursor is out of sight
  s.move_view({-4, 70});
  EXPECT_EQ(s.view_origin(), (Screen::Position{0, 40}));
  s.move_view({30, -1});
  EXPECT_EQ(s.view_origin(), (Screen::Position{13, 0}));
  s.move_view({0, 40});
  s.write("y");  // the echo brings the cursor back by the least move
  // The cursor is now at {19, 32}: the view goes down to 19 - 11 = 8 and left from 40 to 32.
  EXPECT_EQ(s.view_origin(), (Screen::Position{8, 32}));
}

}  // namespace
