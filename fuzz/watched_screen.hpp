#pragma once

// The screen model under test, and what every write to it is checked against:
// - the sheet (screen_sheet.hpp), which works the cells, the cursor and the bells out
//   another way;
// - two more screen models given the same bytes, one a byte a write, the other in
//   pieces cut elsewhere (several writes at once, cut at a point the input chooses):
//   cells and cursor must not depend on how the bytes were cut up. Only the view may,
//   since it follows the cursor at the end of each write;
// - the view after each write and before each wait: of all the views that show the
//   cursor, the nearest to the one before, found by trying them all; after the
//   player's own scrolling, the nearest to where it was sent;
// - the rows reported changed: at each paint, every row whose cells differ from what
//   the last paint saw, since a painter draws only the rows reported; the cells
//   there are the sheet's, to which the screen is held as above.
// After a write the screen is compared with the sheet in the rows the sheet says may
// have changed; all the screens are compared whole at each catch-up (after each text,
// at each clear and at the end of a run), which is where they can part, since the
// echo is written a byte at a time anyway. Reading 2000 cells of every screen at every
// key would take most of the run.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "check.hpp"
#include "console/screen.hpp"
#include "screen_sheet.hpp"

namespace fuzz {

class WatchedScreen {
 public:
  using Screen = console::Screen;

  WatchedScreen() {
    for (int r = 0; r < Screen::kRows; ++r) {
      painted_.rows[r] = bytewise_painted_.rows[r] = sheet_.row(r);
    }
  }

  void write(std::string_view text) {
    const Screen::Position view = screen_.view_origin();
    screen_.write(text);
    require_view_moved_least(view);
    for (char c : text) {
      const std::string_view byte(&c, 1);
      sheet_.write(byte);
      bytewise_.write(byte);
      note_touched();
      require_changes_reported(bytewise_, bytewise_painted_);
    }
    const int bells = sheet_.take_bells();
    FUZZ_REQUIRE(screen_.take_bells() == bells);
    FUZZ_REQUIRE(bytewise_.take_bells() == bells);
    pending_ += text;
    require_as_sheet(screen_, unchecked_);
    unchecked_.reset();
  }

  // Hands the third screen everything written since the last time, in two writes cut
  // at `cut` (any number: taken modulo the length plus one), and compares the two.
  void catch_up(unsigned cut) {
    cut %= pending_.size() + 1;
    const std::string_view text = pending_;
    chunked_.write(text.substr(0, cut));
    chunked_.write(text.substr(cut));
    FUZZ_REQUIRE(chunked_.take_bells() == std::count(text.begin(), text.end(), '\a'));
    pending_.clear();
    // Each with the sheet, which is the same as each with the others.
    for (const Screen* screen : {&screen_, &bytewise_, &chunked_}) {
      require_as_sheet(*screen, ScreenSheet::Rows().set());
    }
  }

  void clear() {
    catch_up(0);
    screen_.clear();
    sheet_.clear();
    bytewise_.clear();
    chunked_.clear();
    note_touched();
    FUZZ_REQUIRE(screen_.view_origin() == Screen::Position{});
    require_screen_sane(screen_);
    require_as_sheet(screen_, ScreenSheet::Rows().set());
    require_changes_reported(bytewise_, bytewise_painted_);
  }

  void set_view_size(int rows, int cols) {
    const Screen::Position view = screen_.view_origin();
    screen_.set_view_size(rows, cols);
    // Sizes off the screen's are brought onto it: at least one cell, at most all.
    FUZZ_REQUIRE(screen_.view_rows() == std::clamp(rows, 1, Screen::kRows));
    FUZZ_REQUIRE(screen_.view_cols() == std::clamp(cols, 1, Screen::kCols));
    require_view_moved_least(view);
  }

  // The player's own scrolling: the view as near to `origin` as the screen's edges
  // allow, the cursor maybe out of sight until the next write or wait.
  void move_view(Screen::Position origin) {
    screen_.move_view(origin);
    require_on_screen(screen_);
    const Screen::Position view = screen_.view_origin();
    FUZZ_REQUIRE(view.row == nearest_origin(origin.row, screen_.view_rows(), Screen::kRows));
    FUZZ_REQUIRE(view.col == nearest_origin(origin.col, screen_.view_cols(), Screen::kCols));
  }

  // What the back ends do before every wait for a key: the view comes to the cursor,
  // and the painter draws.
  void before_wait() {
    const Screen::Position view = screen_.view_origin();
    screen_.follow_cursor();
    require_view_moved_least(view);
    paint();
  }

  // What the painter does before it draws: takes the rows reported changed.
  void paint() { require_changes_reported(screen_, painted_); }

 private:
  // The screen as a painter last saw it, and the rows that may have changed since.
  struct Painted {
    std::array<ScreenSheet::Row, Screen::kRows> rows;
    ScreenSheet::Rows touched;
  };

  // The screen shows what the sheet does, in `rows` and at the cursor.
  void require_as_sheet(const Screen& screen, ScreenSheet::Rows rows) const {
    FUZZ_REQUIRE(screen.cursor() == sheet_.cursor());
    for (int r = 0; r < Screen::kRows; ++r) {
      if (!rows.test(r)) continue;
      const ScreenSheet::Row& row = sheet_.row(r);
      for (int c = 0; c < Screen::kCols; ++c) FUZZ_REQUIRE(screen.cell(r, c) == row[c]);
    }
  }

  void note_touched() {
    const ScreenSheet::Rows touched = sheet_.take_touched();
    painted_.touched |= touched;
    bytewise_painted_.touched |= touched;
    unchecked_ |= touched;
  }

  // Every row whose cells differ from what was painted is reported; then the painter
  // has seen the screen as it is.
  void require_changes_reported(Screen& screen, Painted& painted) const {
    const Screen::Rows changed = screen.take_changed_rows();
    for (int r = 0; r < Screen::kRows; ++r) {
      if (!painted.touched.test(r) || painted.rows[r] == sheet_.row(r)) continue;
      FUZZ_REQUIRE(changed.test(r));
      painted.rows[r] = sheet_.row(r);
    }
    painted.touched.reset();
  }

  void require_view_moved_least(Screen::Position before) {
    require_screen_sane(screen_);
    const Screen::Position cursor = screen_.cursor();
    const Screen::Position view = screen_.view_origin();
    FUZZ_REQUIRE(view.row ==
                 nearest_origin(before.row, screen_.view_rows(), Screen::kRows, cursor.row));
    FUZZ_REQUIRE(view.col ==
                 nearest_origin(before.col, screen_.view_cols(), Screen::kCols, cursor.col));
  }

  // Of the origins that keep a view of `size` cells on a screen of `limit` (and show
  // the cursor, if one is given), the one nearest to `wanted`, found by trying them all.
  static int nearest_origin(int wanted, int size, int limit, std::optional<int> cursor = {}) {
    int best = -1;
    for (int o = 0; o + size <= limit; ++o) {
      if (cursor && (*cursor < o || *cursor >= o + size)) continue;
      if (best < 0 || std::abs(o - wanted) < std::abs(best - wanted)) best = o;
    }
    return best;
  }

  Screen screen_;
  ScreenSheet sheet_;
  Screen bytewise_;
  Screen chunked_;
  std::string pending_;  // written to the others, not yet to chunked_
  Painted painted_;
  Painted bytewise_painted_;
  ScreenSheet::Rows unchecked_;  // touched since the screens' cells were compared
};

}  // namespace fuzz
