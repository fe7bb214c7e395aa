// Arbitrary key streams through the line editor, echoed into the screen model, and
// the lines it delivers taken by an arbitrary mix of integer and one-character reads.
//
// The input is split from both ends: keys are taken from the front, one byte a key;
// the reads (and the odd game text or resize of the view) are chosen by bytes taken
// from the back. When the keys run out the terminal is gone: input ends.
//
// Every step is checked against small models written here from the decided rules:
// the line being typed, the screen's cells and cursor, and the reads' results, values
// and the lines they ask for. Any difference aborts.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "check.hpp"
#include "console/line_editor.hpp"
#include "console/line_source.hpp"
#include "console/reader.hpp"
#include "console/screen.hpp"
#include "console/session_ended.hpp"

namespace {

using console::LineEditor;
using console::Screen;

// The input, eaten from both ends.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), front_(0), back_(size) {}
  bool empty() const { return front_ == back_; }
  std::uint8_t front() { return data_[front_++]; }
  std::uint8_t back() { return data_[--back_]; }
  std::uint8_t back_or(std::uint8_t otherwise) { return empty() ? otherwise : back(); }

 private:
  const std::uint8_t* data_;
  std::size_t front_;
  std::size_t back_;
};

// The screen as the rules of the screen write describe it, cell by cell.
class ScreenModel {
 public:
  ScreenModel() { clear(); }

  void clear() {
    for (auto& r : cells_) r.fill(' ');
    row_ = col_ = 0;
  }

  void put(unsigned char b) {
    switch (b) {
      case '\n':
        advance();
        break;
      case '\r':
        col_ = 0;
        break;
      case '\t':
        for (;;) {
          cells_[row_][col_] = ' ';
          if (++col_ == Screen::kCols) {
            advance();
            break;
          }
          if (col_ % Screen::kTabWidth == 0) break;
        }
        break;
      case '\b':
        if (col_ > 0) cells_[row_][--col_] = ' ';
        break;
      case '\a':
        ++bells_;
        break;
      default:
        cells_[row_][col_] = b == 0xFF ? ' ' : b;
        if (++col_ == Screen::kCols) advance();
        break;
    }
  }

  // The cursor, the bells and the cursor's row; every cell with `all`.
  void require_same(Screen& screen, bool all) {
    fuzz::require_screen_sane(screen);
    FUZZ_REQUIRE(screen.cursor().row == row_ && screen.cursor().col == col_);
    for (int r = all ? 0 : row_; r < (all ? Screen::kRows : row_ + 1); ++r) {
      for (int c = 0; c < Screen::kCols; ++c) FUZZ_REQUIRE(screen.cell(r, c) == cells_[r][c]);
    }
    FUZZ_REQUIRE(screen.take_bells() == bells_);
    bells_ = 0;
  }

 private:
  void advance() {
    col_ = 0;
    if (row_ + 1 < Screen::kRows) {
      ++row_;
    } else {
      for (int r = 0; r + 1 < Screen::kRows; ++r) cells_[r] = cells_[r + 1];
      cells_[Screen::kRows - 1].fill(' ');
    }
  }

  std::array<std::array<unsigned char, Screen::kCols>, Screen::kRows> cells_;
  int row_ = 0;
  int col_ = 0;
  int bells_ = 0;
};

// The fuzzer's keyboard: the editing keys on the control bytes a terminal sends for
// them, every other byte a character.
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kEnter = 13;
constexpr unsigned char kEndOfInput = 26;
constexpr unsigned char kBreak = 3;

console::Edit edit_for(unsigned char key) {
  switch (key) {
    case kBackspace:
      return console::Edit::erase();
    case kEnter:
      return console::Edit::end_line();
    case kEndOfInput:
      return console::Edit::end_input();
    case kBreak:
      return console::Edit::break_off();
    default:
      return console::Edit::character(key);
  }
}

// The player at the terminal: keys from the front of the input through the line
// editor, each step checked against a model of the line, each echo written to the
// screen. Every line handed to standard input is also kept for the reads' model.
class Typist : public console::LineSource {
 public:
  Typist(Bytes& bytes, Screen& screen, ScreenModel& model)
      : bytes_(bytes), screen_(screen), screen_model_(model) {}

  console::Line read_line() override {
    // Once input has ended no read may ask for more.
    FUZZ_REQUIRE(!ended_);
    for (;;) {
      // No keys left: the terminal has gone, which ends input like Ctrl+Z.
      const unsigned char key = bytes_.empty() ? kEndOfInput : bytes_.front();
      const LineEditor::Step step = editor_.feed(edit_for(key));
      check_step(key, step);
      screen_.write(step.echo);
      for (char c : step.echo) screen_model_.put(static_cast<unsigned char>(c));
      // The cursor's row after every key, the whole screen when the line ends.
      screen_model_.require_same(screen_, step.outcome != LineEditor::Outcome::editing);

      if (step.outcome == LineEditor::Outcome::editing) continue;
      if (step.outcome == LineEditor::Outcome::break_requested) {
        throw console::SessionEnded(console::Ending::break_key);
      }
      console::Line line{editor_.take_line(), step.outcome == LineEditor::Outcome::input_ended};
      FUZZ_REQUIRE(line.bytes == expected_line_);
      FUZZ_REQUIRE(editor_.typed().empty());
      expected_line_.clear();
      ended_ = line.ends_input;
      delivered_.push_back(line);
      return line;
    }
  }

  // Lines handed over that the reads' model has not taken yet.
  std::deque<console::Line>& delivered() { return delivered_; }
  bool ended() const { return ended_; }

 private:
  // The line editor's rules, key by key.
  void check_step(unsigned char key, const LineEditor::Step& step) {
    using Outcome = LineEditor::Outcome;
    Outcome outcome = Outcome::editing;
    std::string echo;
    switch (key) {
      case kBackspace:
        if (!expected_line_.empty()) {
          expected_line_.pop_back();
          echo = "\b";
        }
        break;
      case kEnter:
        expected_line_ += '\n';
        echo = "\n";
        outcome = Outcome::line_ended;
        break;
      case kEndOfInput:
        outcome = Outcome::input_ended;
        break;
      case kBreak:
        outcome = Outcome::break_requested;
        break;
      default:
        if (key >= 32 && expected_line_.size() < LineEditor::kMaxTyped) {
          expected_line_ += static_cast<char>(key);
          echo.assign(1, static_cast<char>(key));
        }
        break;
    }
    FUZZ_REQUIRE(step.outcome == outcome);
    FUZZ_REQUIRE(step.echo == echo);
    FUZZ_REQUIRE(step.echo.size() <= 1);
    if (outcome == Outcome::editing) FUZZ_REQUIRE(editor_.typed() == expected_line_);
    FUZZ_REQUIRE(editor_.typed().size() <= LineEditor::kMaxTyped + 1);
  }

  Bytes& bytes_;
  Screen& screen_;
  ScreenModel& screen_model_;
  LineEditor editor_;
  std::string expected_line_;
  std::deque<console::Line> delivered_;
  bool ended_ = false;
};

// The reads as decided: white space skipped, one sign, digits saturating to the 16-bit
// range; when no number begins nothing is stored and the rest of the line goes, line
// end included. A new line is taken only when a character is needed and none is left.
class ReadsModel {
 public:
  explicit ReadsModel(std::deque<console::Line>& delivered) : delivered_(delivered) {}

  int read_char() {
    int c = peek();
    if (c != -1) ++next_;
    return c;
  }

  int read_int(std::int16_t& target) {
    int c = peek();
    while (c == ' ' || (c >= '\t' && c <= '\r')) {
      ++next_;
      c = peek();
    }
    if (c == -1) return -1;
    const bool negative = c == '-';
    if (c == '-' || c == '+') {
      ++next_;
      c = peek();
      if (c == -1) return -1;
    }
    if (c < '0' || c > '9') {
      for (int d = read_char(); d != -1 && d != '\n'; d = read_char()) {
      }
      return 0;
    }
    long value = 0;
    for (; c >= '0' && c <= '9'; c = peek()) {
      value = std::min(value * 10 + (c - '0'), 100000L);
      ++next_;
    }
    target = static_cast<std::int16_t>(std::clamp(negative ? -value : value, -32768L, 32767L));
    return 1;
  }

 private:
  int peek() {
    while (next_ == line_.size()) {
      if (ended_) return -1;
      // The reader under test must have asked for exactly the lines needed here.
      FUZZ_REQUIRE(!delivered_.empty());
      line_ = std::move(delivered_.front().bytes);
      ended_ = delivered_.front().ends_input;
      delivered_.pop_front();
      next_ = 0;
    }
    return static_cast<unsigned char>(line_[next_]);
  }

  std::deque<console::Line>& delivered_;
  std::string line_;
  std::size_t next_ = 0;
  bool ended_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(data, size);
  Screen screen;
  ScreenModel screen_model;
  Typist typist(bytes, screen, screen_model);
  console::Reader reader(typist);
  ReadsModel model(typist.delivered());

  // Each read takes at least one character or finds the end of input, and every key
  // and every choice takes one byte: the number of reads is bounded by the input.
  const std::size_t max_reads = size + 4;
  std::size_t reads = 0;
  int reads_after_end = 0;
  try {
    while (reads_after_end < 3) {
      FUZZ_REQUIRE(++reads <= max_reads);
      // With no choices left, integer reads go on until input is over.
      const std::uint8_t choice = bytes.back_or(0);
      int got = 0;
      int want = 0;
      switch (choice % 8) {
        case 0:
        case 1:
        case 2:
        case 3: {
          // Both start from the same value, so "nothing stored" is visible.
          const std::int16_t start = static_cast<std::int16_t>(choice * 257 - 9000);
          std::int16_t real = start;
          std::int16_t expected = start;
          got = static_cast<int>(reader.read_int(real));
          want = model.read_int(expected);
          FUZZ_REQUIRE(real == expected);
          break;
        }
        case 4:
        case 5:
          got = reader.read_char();
          want = model.read_char();
          FUZZ_REQUIRE(got >= -1 && got <= 255);
          break;
        case 6: {
          // The window is resized to anything at all, also to nonsense.
          const int rows = static_cast<std::int8_t>(bytes.back_or(25));
          const int cols = static_cast<std::int8_t>(bytes.back_or(80)) * 3;
          screen.set_view_size(rows, cols);
          FUZZ_REQUIRE(screen.view_rows() == std::clamp(rows, 1, Screen::kRows));
          FUZZ_REQUIRE(screen.view_cols() == std::clamp(cols, 1, Screen::kCols));
          fuzz::require_screen_sane(screen);
          continue;
        }
        case 7: {
          // A text of the game, any bytes at all, taken from the keys.
          std::string text;
          for (int n = choice / 8 % 16; n > 0 && !bytes.empty(); --n)
            text += static_cast<char>(bytes.front());
          screen.write(text);
          for (char c : text) screen_model.put(static_cast<unsigned char>(c));
          screen_model.require_same(screen, true);
          continue;
        }
      }
      FUZZ_REQUIRE(got == want);
      // Every line the reader asked for is one the model needed as well.
      FUZZ_REQUIRE(typist.delivered().empty());
      if (got == -1) {
        FUZZ_REQUIRE(typist.ended());
        ++reads_after_end;
      } else {
        FUZZ_REQUIRE(reads_after_end == 0);
      }
    }
  } catch (const console::SessionEnded& e) {
    FUZZ_REQUIRE(e.how() == console::Ending::break_key);
  }
  return 0;
}
