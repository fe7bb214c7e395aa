// Arbitrary key streams through the line editor, echoed into the screen model, and
// the lines it delivers taken by an arbitrary mix of integer and one-character reads.
//
// The input is split from both ends: keys are taken from the front, one byte a key;
// the reads (and the odd game text, clear, resize or scroll of the view) are chosen by
// bytes taken from the back. When the keys run out the terminal is gone: input ends.
//
// Nothing here follows the code step by step. The screen is checked against a sheet
// that never scrolls and against itself fed the same bytes cut up otherwise, with the
// rows it reports changed held to the cells that did (watched_screen.hpp); a line
// against the keys counted from the last one back and against its own echo
// (typed_line.hpp); a read against strtol on the whole text delivered so far
// (delivered_text.hpp). Any difference aborts.

#include <cstddef>
#include <cstdint>
#include <string>

#include "check.hpp"
#include "console/line_editor.hpp"
#include "console/line_source.hpp"
#include "console/reader.hpp"
#include "console/session_ended.hpp"
#include "delivered_text.hpp"
#include "typed_line.hpp"
#include "watched_screen.hpp"

namespace {

using console::Edit;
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

// The fuzzer's keyboard: the editing keys on the control bytes a terminal sends for
// them, every other byte a character.
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kEnter = 13;
constexpr unsigned char kEndOfInput = 26;
constexpr unsigned char kBreak = 3;

Edit edit_for(unsigned char key) {
  switch (key) {
    case kBackspace:
      return Edit::erase();
    case kEnter:
      return Edit::end_line();
    case kEndOfInput:
      return Edit::end_input();
    case kBreak:
      return Edit::break_off();
    default:
      return Edit::character(key);
  }
}

// The player at the terminal: keys from the front of the input through the line
// editor, each echo written to the screen and painted as the terminal does. Every line
// handed to standard input is checked and added to the text the reads are held to.
class Typist : public console::LineSource {
 public:
  Typist(Bytes& bytes, fuzz::WatchedScreen& screen, fuzz::DeliveredText& delivered)
      : bytes_(bytes), screen_(screen), delivered_(delivered) {}

  console::Line read_line() override {
    // Once input has ended no read may ask for more.
    FUZZ_REQUIRE(!delivered_.ended());
    screen_.before_wait();
    for (;;) {
      // No keys left: the terminal has gone, which ends input like Ctrl+Z.
      const Edit edit = edit_for(bytes_.empty() ? kEndOfInput : bytes_.front());
      const LineEditor::Step step = editor_.feed(edit);
      FUZZ_REQUIRE(step.echo.size() <= 1);
      echo_ += step.echo;
      screen_.write(step.echo);
      screen_.paint();

      switch (step.outcome) {
        case LineEditor::Outcome::editing:
          FUZZ_REQUIRE(edit.kind == Edit::Kind::character || edit.kind == Edit::Kind::erase);
          FUZZ_REQUIRE(step.echo == line_.key(edit));
          FUZZ_REQUIRE(editor_.typed().size() == line_.length());
          if (edit.kind == Edit::Kind::character && !step.echo.empty()) {
            FUZZ_REQUIRE(editor_.typed().back() == static_cast<char>(edit.byte));
          }
          continue;
        case LineEditor::Outcome::line_ended:
          FUZZ_REQUIRE(edit.kind == Edit::Kind::end_line);
          FUZZ_REQUIRE(step.echo == "\n");
          return deliver(line_.characters() + '\n', false);
        case LineEditor::Outcome::input_ended:
          FUZZ_REQUIRE(edit.kind == Edit::Kind::end_input);
          FUZZ_REQUIRE(step.echo.empty());
          return deliver(line_.characters(), true);
        case LineEditor::Outcome::break_requested:
          // The line being typed is dropped.
          FUZZ_REQUIRE(edit.kind == Edit::Kind::break_off);
          FUZZ_REQUIRE(step.echo.empty());
          FUZZ_REQUIRE(editor_.typed().empty());
          throw console::SessionEnded(console::Ending::break_key);
      }
    }
  }

 private:
  console::Line deliver(const std::string& expected, bool ends_input) {
    console::Line line{editor_.take_line(), ends_input};
    FUZZ_REQUIRE(line.bytes == expected);
    FUZZ_REQUIRE(fuzz::read_back(echo_) == line.bytes);
    FUZZ_REQUIRE(editor_.typed().empty());
    // The line end always fits behind the most a line takes.
    FUZZ_REQUIRE(line.bytes.size() <= fuzz::TypedLine::kMostTyped + (ends_input ? 0 : 1));
    echo_.clear();
    line_.start_over();
    delivered_.add(line);
    return line;
  }

  Bytes& bytes_;
  fuzz::WatchedScreen& screen_;
  fuzz::DeliveredText& delivered_;
  LineEditor editor_;
  fuzz::TypedLine line_;
  std::string echo_;  // of the line being typed
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(data, size);
  fuzz::WatchedScreen screen;
  fuzz::DeliveredText delivered;
  Typist typist(bytes, screen, delivered);
  console::Reader reader(typist);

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
          want = delivered.read_int(expected);
          FUZZ_REQUIRE(real == expected);
          break;
        }
        case 4:
        case 5:
          got = reader.read_char();
          want = delivered.read_char();
          break;
        case 6: {
          // The window is resized to anything at all, also to nonsense, or the player
          // scrolls its view anywhere at all.
          const int rows = static_cast<std::int8_t>(bytes.back_or(25));
          const int cols = static_cast<std::int8_t>(bytes.back_or(80)) * 3;
          if (choice / 8 % 2 == 0) {
            screen.set_view_size(rows, cols);
          } else {
            screen.move_view({rows, cols});
          }
          continue;
        }
        case 7: {
          // A text of the game, any bytes at all, taken from the keys; an empty one
          // stands for a clear of the screen. The next choice cuts what was written
          // since the last text for the screen that is given it in pieces.
          const int length = choice / 8 % 16;
          if (length == 0) {
            screen.clear();
            continue;
          }
          std::string text;
          for (int n = length; n > 0 && !bytes.empty(); --n) {
            text += static_cast<char>(bytes.front());
          }
          screen.write(text);
          screen.catch_up(bytes.back_or(0));
          continue;
        }
      }
      FUZZ_REQUIRE(got == want);
      if (got == -1) {
        FUZZ_REQUIRE(delivered.ended());
        ++reads_after_end;
      } else {
        FUZZ_REQUIRE(reads_after_end == 0);
      }
    }
  } catch (const console::SessionEnded& e) {
    FUZZ_REQUIRE(e.how() == console::Ending::break_key);
  }
  screen.catch_up(0);
  return 0;
}
