// The picture's bytes fed to a terminal of the test's own: after every update the
// terminal shows the model's view, the hint and the cursor, whatever the model went
// through, under descriptions that offer much and little, at sizes smaller and larger
// than the screen; and the lines it leaves the shell's scroll-back are what the screen
// showed.

#include "console/terminal/terminal_picture.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp1252.hpp"
#include "console/screen.hpp"
#include "console/utf8.hpp"
#include "ecma48_terminal.hpp"

namespace {

using console::Screen;
using console::terminal::DrawingStrings;
using console::terminal::TerminalPicture;

DrawingStrings xterm_like() {
  return {.clear = "\x1b[H\x1b[2J",
          .el = "\x1b[K",
          .ed = "\x1b[J",
          .cr = "\r",
          .cud1 = "\n",
          .cuu1 = "\x1b[A",
          .cub1 = "\b",
          .ht = "\t",
          .home = "\x1b[H",
          .cup = "\x1b[%i%p1%d;%p2%dH",
          .hpa = "\x1b[%i%p1%dG",
          .vpa = "\x1b[%i%p1%dd",
          .cuf = "\x1b[%p1%dC",
          .ind = "\n",
          .indn = "\x1b[%p1%dS",
          .csr = "\x1b[%i%p1%d;%p2%dr",
          .rev = "\x1b[7m",
          .sgr0 = "\x1b[m",
          .civis = "\x1b[?25l",
          .cnorm = "\x1b[?12l\x1b[?25h",
          .bel = "\a",
          .rmam = "\x1b[?7l",
          .smam = "\x1b[?7h",
          .ich1 = "\x1b[@",
          .am = true,
          .xenl = true};
}

// Addressing, carriage return and line feed, no more: every erase is blanks, and the
// last cell is pushed into place with a blank put in before it.
DrawingStrings bare() {
  return {.cr = "\r",
          .cud1 = "\n",
          .cup = "\x1b[%i%p1%d;%p2%dH",
          .bel = "\a",
          .ich1 = "\x1b[@",
          .am = true};
}

// Erases, scroll margins and one line at a time, tabs and backspaces, but no row or
// column address or count.
DrawingStrings vt100_like() {
  DrawingStrings s = xterm_like();
  s.hpa = s.vpa = s.cuf = s.indn = s.cuu1 = s.ich1 = s.rmam = s.smam = s.home = "";
  s.cnorm = "\x1b[?25h";
  return s;
}

char32_t glyph(unsigned char byte) { return console::cp1252::glyph(byte).value_or(U'\uFFFD'); }

struct Look {
  bool cursor_shown = false;
  bool inactive = false;
};

// What the terminal must show, cell by cell, and where its cursor must be.
void expect_shows(const Ecma48Terminal& term, const Screen& model, const Look& look,
                  bool reverse_hint, bool corner_writable, bool can_hide_cursor) {
  const int rows = std::min(term.rows(), Screen::kRows);
  const int cols = std::min(term.cols(), Screen::kCols);
  const std::string_view hint = console::kInactiveHint;
  const Screen::Position origin = model.view_origin();
  for (int r = 0; r < term.rows(); ++r) {
    for (int c = 0; c < term.cols(); ++c) {
      Ecma48Terminal::Cell want;
      const bool hint_over = look.inactive && term.rows() <= Screen::kRows && r == rows - 1;
      const bool hint_below = look.inactive && term.rows() > Screen::kRows && r == Screen::kRows;
      const int hint_width =
          std::min(static_cast<int>(hint.size()), hint_below ? term.cols() : cols);
      if (hint_over || hint_below) {
        if (c < hint_width) want = {static_cast<char32_t>(hint[c]), hint_over && reverse_hint};
      } else if (r < rows && c < cols) {
        want.c = glyph(model.cell(origin.row + r, origin.col + c));
      }
      // A terminal that scrolls once its last cell is written, and that can neither
      // turn the wrap off nor put a blank in before a character, never has it written.
      const bool last_cell = r == term.rows() - 1 && c == term.cols() - 1;
      if (last_cell && !corner_writable) continue;
      ASSERT_EQ(term.at(r, c), want) << "row " << r << ", column " << c;
    }
  }
  EXPECT_EQ(term.cursor_row(), model.cursor().row - origin.row);
  EXPECT_EQ(term.cursor_col(), model.cursor().col - origin.col);
  if (can_hide_cursor) {
    EXPECT_EQ(term.cursor_visible(), look.cursor_shown);
  }
  EXPECT_TRUE(term.margins_whole());
}

// A random piece of text: mostly letters and blanks, with line ends, tabs, backspaces,
// carriage returns, bells, accented letters, bytes that stand for nothing, and now and
// then a run long enough to wrap.
std::string random_text(std::mt19937& rng) {
  static const std::string kBytes =
      "abcdefghijklmnopqrstuvwxyz      0123456789\n\n\n\t\b\r\a\xe8\xf9\xa3\x81\x01\xff";
  std::uniform_int_distribution<int> length(1, 40);
  std::uniform_int_distribution<std::size_t> pick(0, kBytes.size() - 1);
  int n = length(rng);
  if (n > 36) n *= 4;
  std::string text;
  for (int i = 0; i < n; ++i) text += kBytes[pick(rng)];
  return text;
}

// A description and a size of the terminal, for one run of the property below.
struct PictureCase {
  const char* description;
  DrawingStrings (*strings)();
  int rows, cols;
};

std::string case_name(const testing::TestParamInfo<PictureCase>& info) {
  return std::string(info.param.description) + "_" + std::to_string(info.param.rows) + "x" +
         std::to_string(info.param.cols);
}

class PictureUnderEveryDescriptionAndSize : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureUnderEveryDescriptionAndSize, TheTerminalShowsTheModelAfterEveryUpdate) {
  const PictureCase& c = GetParam();
  const DrawingStrings strings = c.strings();
  std::mt19937 rng(c.rows * 1000 + c.cols);
  TerminalPicture picture(true, strings);
  Screen model;
  model.set_view_size(c.rows, c.cols);
  Ecma48Terminal term(c.rows, c.cols, strings.xenl);
  term.scribble();
  Look look;
  int bells = 0;
  std::uniform_int_distribution<int> what(0, 99);
  for (int step = 0; step < 1500; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const int op = what(rng);
    if (op < 70) {
      const std::string text = random_text(rng);
      bells += static_cast<int>(std::count(text.begin(), text.end(), '\a'));
      model.write(text);
    } else if (op < 78) {
      model.clear();
    } else if (op < 88) {
      look.cursor_shown = !look.cursor_shown;
    } else if (op < 94) {
      look.inactive = !look.inactive;
    } else if (op < 97) {
      // Drawn over by another program: everything anew.
      term.scribble();
      picture.forget();
    }
    const std::string_view bytes =
        picture.draw(model, {look.cursor_shown, look.inactive}, c.rows, c.cols);
    term.feed(bytes);
    ASSERT_EQ(term.unknown(), "");
    const bool corner_writable =
        !strings.am || !strings.rmam.empty() || (!strings.ich1.empty() && c.cols > 1);
    expect_shows(term, model, look, !strings.rev.empty(), corner_writable, !strings.civis.empty());
    if (HasFatalFailure()) return;
    EXPECT_EQ(term.bells(), bells);
  }
}

std::vector<PictureCase> every_description_and_size() {
  const struct {
    const char* name;
    DrawingStrings (*strings)();
  } descriptions[] = {{"xterm_like", xterm_like}, {"bare", bare}, {"vt100_like", vt100_like}};
  const struct {
    int rows, cols;
  } sizes[] = {{25, 80}, {24, 80}, {26, 80}, {40, 120}, {12, 40}, {30, 20}, {25, 81}, {1, 1}};
  std::vector<PictureCase> cases;
  for (const auto& d : descriptions) {
    for (const auto& size : sizes) cases.push_back({d.name, d.strings, size.rows, size.cols});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Picture, PictureUnderEveryDescriptionAndSize,
                         testing::ValuesIn(every_description_and_size()), case_name);

// The cells of a line of text in UTF-8, one character each.
std::u32string cells_of(std::string_view utf8) {
  std::u32string out;
  while (!utf8.empty()) {
    char32_t c = 0;
    const std::size_t length = console::utf8::decode(utf8, c);
    out += length > 0 ? c : U'?';
    utf8.remove_prefix(length > 0 ? length : 1);
  }
  return out;
}

TEST(TerminalPicture, KeptLinesAreTheRowsUpToTheCursorsWithoutTheirTrailingBlanks) {
  const struct {
    const char* name;
    std::string written;
    bool utf8;
    std::string kept;
  } cases[] = {
      {"the end screen", "FINITO!!!!! \n \n Il tuo punteggio finale \xe8 stato: 70", true,
       "FINITO!!!!!\r\n\r\n Il tuo punteggio finale \xc3\xa8 stato: 70\r\n"},
      {"without UTF-8, ASCII only", "\xe8 \xa3 70", false, "? ? 70\r\n"},
      {"the rows below the cursor stay out", "a\nb\n", true, "a\r\nb\r\n\r\n"},
      {"a control in a cell, as the screen shows it",
       "a\x01"
       "b",
       true,
       "a\uFFFD"
       "b\r\n"},
      {"a byte that stands for nothing", "a\x81", true, "a\uFFFD\r\n"},
      {"an empty screen", "", true, "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen.write(c.written);
    EXPECT_EQ(TerminalPicture(c.utf8, xterm_like()).kept_lines(screen), c.kept);
  }
}

TEST(TerminalPicture, KeptLinesAreWhatTheScreenShowed) {
  // Every byte a cell can hold, controls and the bytes that stand for nothing among
  // them, on the screen and then in the lines kept: each row as the terminal showed it.
  std::string every_byte;
  for (int b = 0; b < 256; ++b) {
    // The controls that move the cursor or ring, which no cell holds, aside.
    if (b != '\n' && b != '\r' && b != '\t' && b != '\b' && b != '\a' && b != '\f') {
      every_byte += static_cast<char>(b);
    }
  }
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "ASCII");
    Screen model;
    model.set_view_size(25, 80);
    model.write(every_byte);
    TerminalPicture picture(utf8, xterm_like());
    Ecma48Terminal term(25, 80, true);
    term.feed(picture.draw(model, {}, 25, 80));
    ASSERT_EQ(term.unknown(), "");
    const std::string kept = picture.kept_lines(model);
    std::size_t at = 0;
    for (int r = 0; r <= model.cursor().row; ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      const std::size_t end = kept.find("\r\n", at);
      ASSERT_NE(end, std::string::npos);
      const std::u32string kept_row = cells_of(std::string_view(kept).substr(at, end - at));
      std::u32string shown;
      for (int c = 0; c < term.cols(); ++c) shown += term.at(r, c).c;
      while (!shown.empty() && shown.back() == U' ') shown.pop_back();
      EXPECT_EQ(kept_row, shown);
      at = end + 2;
    }
    EXPECT_EQ(at, kept.size());
  }
}

}  // namespace
