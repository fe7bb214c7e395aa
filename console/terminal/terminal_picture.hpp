#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/inactive_hint.hpp"
#include "console/screen.hpp"
#include "cursor_moves.hpp"

namespace console::terminal {

// What the terminal shows of the console, and the bytes that bring it up to date: the
// cells that differ from what it shows, the view, the inactive hint, the text cursor
// and the bells. It draws from the model and the description's strings alone, so that
// a key's echo costs the bytes of the character and a new screen a line feed a row.
// What a cell looks like is its one rule, on the terminal and in the lines it leaves
// the shell's scroll-back at the end (kept_lines()).
//
// The view fills the terminal's top left corner, at most 80x25 cells; the rest of the
// terminal stays blank. The hint stands on the row below the screen where the terminal
// has one, otherwise over the bottom row of the view, in reverse video, alone on it.
class TerminalPicture : private ShownCells {
 public:
  // `utf8`: the terminal takes UTF-8; otherwise ASCII only.
  TerminalPicture(bool utf8, DrawingStrings strings);

  struct Look {
    bool cursor_shown = false;  // the text cursor, once the update is done
    bool inactive = false;      // the hint, once the game is over
  };
  // The bytes that bring a terminal of `lines` x `cols` up to date with the model: the
  // cells that changed since the last draw, the view, the cursor, and the bells. Empty
  // when nothing changed. Valid until the next call.
  std::string_view draw(Screen& model, Look look, int lines, int cols);
  // What the terminal shows is not known (it has been resized, or drawn over): the
  // next draw clears it and draws everything. Whether the text cursor shows is still
  // known: nothing but a program that takes the terminal changes that.
  void forget();
  // The terminal has been taken anew, and its text cursor hidden: nothing else it shows
  // is known.
  void taken();

  // The model's rows from the top to the cursor's, as text for the shell's screen once
  // the terminal is given back, so that the end of a game stays in its scroll-back: each
  // row without the blanks at its end, ended by CR LF, each cell as the terminal shows it.
  std::string kept_lines(const Screen& model) const;

 private:
  // What a cell holding a byte looks like, in the terminal's encoding: one column.
  struct Glyph {
    char bytes[4] = {};
    unsigned char size = 0;
  };
  using Glyphs = std::array<Glyph, 256>;
  static constexpr Glyphs make_glyphs(bool utf8);
  static const Glyphs kUtf8Glyphs;
  static const Glyphs kAsciiGlyphs;
  // Appends how `cells` look, cell by cell.
  void append_glyphs(std::string& out, std::string_view cells) const;

  // Appends to `out` what brings a terminal of `terminal_lines` x `terminal_cols` to show
  // `model` (its view, its cursor), `look` and `bells` bells; nothing when it shows them
  // already. `changed` are the model's rows that may have changed since the last call.
  void paint(std::string& out, const Screen& model, Screen::Rows changed, Look look,
             int terminal_lines, int terminal_cols, int bells);

  using Row = std::array<unsigned char, Screen::kCols>;
  // What the picture holds for a cell whose content it does not know: no cell of the
  // model holds it (the model shows 0xFF as a blank).
  static constexpr unsigned char kNotKnown = 0xFF;
  static int view_rows(int lines) { return std::clamp(lines, 0, static_cast<int>(Screen::kRows)); }
  static int view_cols(int cols) { return std::clamp(cols, 0, static_cast<int>(Screen::kCols)); }
  // How a row of the view is to change.
  struct RowChange {
    bool differs = false;
    int last_wanted = -1;  // the last cell that is no blank, -1: none
    int last_shown = -1;
    int cells = 0;  // cells to print
  };

  // A row of the view as the model wants it and as the terminal shows it.
  std::string_view wanted_row(const Screen& model, int row) const;
  std::string_view shown_row(int row) const;
  RowChange compare(const Screen& model, int row) const;
  void clear_all(std::string& out);
  void clear_all_known();
  int scrolled_by(const Screen& model, const std::array<RowChange, Screen::kRows>& changes) const;
  bool scroll_up(std::string& out, int by);
  bool redraw_from_top(const std::array<RowChange, Screen::kRows>& changes) const;
  void clear_below(std::string& out, std::array<RowChange, Screen::kRows>& changes, int hint_over);
  void draw_row(std::string& out, const Screen& model, int row, const RowChange& change);
  void draw_hint_over(std::string& out, int row);
  void draw_hint_below(std::string& out, bool wanted);
  void erase_rest(std::string& out, int row, int col, int until);
  // A cell next to those printed, which the terminal's last cell may need printed again.
  struct Left {
    unsigned char cell = ' ';
    bool reversed = false;
  };
  Left left_of(int row, int col) const;
  bool stays(int row, int col) const;
  void put(std::string& out, int row, int col, std::string_view cells, Left before);
  void move_to(std::string& out, Cell to);
  void show_cursor(std::string& out, bool shown);

  std::optional<std::size_t> reprint_size(int row, int from, int to) const override;
  void reprint(std::string& out, int row, int from, int to) const override;

  DrawingStrings strings_;
  CursorMoves moves_;
  const Glyphs& glyphs_;
  static constexpr std::string_view hint_ = console::kInactiveHint;
  // The bytes of the last draw.
  std::string bytes_;

  // As of the last draw: the terminal's size, the view's corner, the cells of the view,
  // the rows whose cells are not known, the row the hint is over, the hint below, the
  // cursor (nullopt: not known) and whether it shows.
  bool known_ = false;
  int lines_ = 0;
  int cols_ = 0;
  Screen::Position origin_;
  std::array<Row, Screen::kRows> shown_{};
  std::array<int, Screen::kRows> shown_end_{};  // each row's last cell that is no blank
  Screen::Rows unknown_rows_;
  int hint_over_ = -1;
  bool hint_below_ = false;
  std::optional<Cell> cursor_;
  std::optional<bool> cursor_visible_;
};

}  // namespace console::terminal
