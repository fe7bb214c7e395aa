/*
 * Drives a FullScreenConsole with a scripted device in place of a terminal. Text written through
 * output() and edits returned by next_edit() both end up in the console's Screen, and the tests
 * compare that model, the lines delivered and the Record the device fills in. A break or a lost
 * device surfaces as a SessionEnded exception, while finish() takes an ending and turns it into an
 * exit status. Each Record is declared before its console, because the device inside keeps a
 * reference to it.
 */
#include "console/full_screen_console.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "console/session_ended.hpp"

namespace {

using console::Edit;
using console::Ending;
using console::FullScreenConsole;
using console::Screen;
using console::SessionEnded;

// A device whose player types a script: each step an edit, or the device going away.
// It records what the console asked of it, and what its screen looked like when it
// was asked for a key.
struct Gone {};
using Step = std::variant<Edit, Gone>;

// Kept outside the device because the console takes ownership of that, leaving the test no handle
// on it. `given_back_how` starts as a real ending, so it means something only once `given_back` is
// true.
struct Record {
  int fitted = 0;
  int checks = 0;
  std::vector<std::string> first_rows_at_wait;
  bool inactive_shown = false;
  bool given_back = false;
  Ending given_back_how = Ending::finished;
  bool given_back_closed = false;
};

class ScriptedDevice final : public console::FullScreenDevice {
 public:
  ScriptedDevice(std::deque<Step> steps, bool closes, Record& record)
      : steps_(std::move(steps)), closes_(closes), record_(record) {}

  void fit_view(Screen& screen) override {
    ++record_.fitted;
    screen.set_view_size(10, 40);
  }
  void check_present() override {
    ++record_.checks;
    // Once a Gone step has been played, each later check throws too, so the loss outlasts the read
    // that met it.
    if (gone_) throw SessionEnded(Ending::hung_up);
  }
  Edit next_edit(Screen& screen) override {
    // Noted before the step is taken: entry n shows the row after n edits, and the wait that finds
    // the script empty is recorded as well.
    record_.first_rows_at_wait.push_back(screen.row(0));
    // A read that wants more than the script holds gets end of input instead of waiting forever.
    if (steps_.empty()) return Edit::end_input();
    // A copy, since pop_front() destroys the element that a reference would point to.
    const Step step = steps_.front();
    steps_.pop_front();
    if (std::holds_alternative<Gone>(step)) {
      gone_ = true;
      throw SessionEnded(Ending::hung_up);
    }
    return std::get<Edit>(step);
  }
  bool stay_inactive(Screen&) override {
    record_.inactive_shown = true;
    return closes_;
  }
  void give_back(Ending how, bool closed, Screen&) override {
    record_.given_back = true;
    record_.given_back_how = how;
    record_.given_back_closed = closed;
  }

 private:
  std::deque<Step> steps_;
  bool closes_;
  Record& record_;
  bool gone_ = false;
};

std::deque<Step> typed(const std::string& text) {
  std::deque<Step> steps;
  for (char c : text) {
    // The cast keeps bytes above 0x7F from turning negative where char is signed.
    steps.push_back(c == '\n'   ? Edit::end_line()
                    : c == '\b' ? Edit::erase()
                                : Edit::character(static_cast<unsigned char>(c)));
  }
  return steps;
}

// row() returns the full width, blanks included, so expected texts are filled up to it. `s` may
// not be longer than kCols: the unsigned subtraction would wrap round to a huge count.
std::string padded(const std::string& s) { return s + std::string(Screen::kCols - s.size(), ' '); }

FullScreenConsole console_typing(std::deque<Step> steps, Record& record, bool closes = true) {
  return FullScreenConsole(std::make_unique<ScriptedDevice>(std::move(steps), closes, record));
}

TEST(FullScreenConsole, EchoesEditsIntoTheModelAndHandsOverTheLine) {
  Record record;
  // Six edits, hence six waits: 4, x, the erase that removes x, a space, 6 and Enter. Entry 2 is
  // therefore the row with "4x" and entry 3 the row after the erase.
  FullScreenConsole con = console_typing(typed("4x\b 6\n"), record);
  con.output().write("Quanti? ");
  const console::Line line = con.input().read_line();

  EXPECT_EQ(line.bytes, "4 6\n");
  EXPECT_FALSE(line.ends_input);
  EXPECT_EQ(con.screen().row(0), padded("Quanti? 4 6"));
  EXPECT_EQ(con.screen().cursor(), (Screen::Position{1, 0}));
  // The device saw the prompt before the first key, and every echo before the next.
  ASSERT_EQ(record.first_rows_at_wait.size(), 6u);
  EXPECT_EQ(record.first_rows_at_wait[0], padded("Quanti? "));
  EXPECT_EQ(record.first_rows_at_wait[2], padded("Quanti? 4x"));
  EXPECT_EQ(record.first_rows_at_wait[3], padded("Quanti? 4"));
  // The view was fitted to the device once, before the first text.
  EXPECT_EQ(record.fitted, 1);
  EXPECT_EQ(con.screen().view_rows(), 10);
  EXPECT_EQ(con.screen().view_cols(), 40);
}

TEST(FullScreenConsole, ALineEndsByEnterEndOfInputBreakOrTheDeviceGoing) {
  struct Case {
    const char* name;
    std::deque<Step> steps;
    std::string line;  // delivered, when no ending is expected
    bool ends_input;
    std::optional<Ending> ending;  // what ends the session instead
  };
  std::deque<Step> gone_midway = typed("12");
  gone_midway.push_back(Gone{});
  std::deque<Step> broken = typed("12");
  broken.push_back(Edit::break_off());
  std::deque<Step> ended = typed("12");
  ended.push_back(Edit::end_input());
  const Case cases[] = {
      {"enter", typed("7\n"), "7\n", false, std::nullopt},
      {"end of input keeps what was typed, without a line end", ended, "12", true, std::nullopt},
      {"a break drops the line and ends the game", broken, "", false, Ending::break_key},
      {"the device going away ends the game", gone_midway, "", false, Ending::hung_up},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record record;
    FullScreenConsole con = console_typing(c.steps, record);
    // Cases with an ending never compare `line` or `ends_input`; those fields are only fillers
    // there.
    if (!c.ending) {
      const console::Line line = con.input().read_line();
      EXPECT_EQ(line.bytes, c.line);
      EXPECT_EQ(line.ends_input, c.ends_input);
      continue;
    }
    try {
      con.input().read_line();
      // Needed because a read that returned normally would otherwise pass unnoticed; it records
      // the failure without throwing, so the catch below is not involved.
      ADD_FAILURE() << "the read returned";
    } catch (const SessionEnded& e) {
      EXPECT_EQ(e.how(), *c.ending);
    }
  }
}

TEST(FullScreenConsole, TextsStopOnceTheDeviceHasGone) {
  Record record;
  // The only step is the loss, met by the first read. The write and the clear after it must throw
  // by themselves, and row 0 staying blank shows that the refused text never reached the model.
  FullScreenConsole con = console_typing({Gone{}}, record);
  EXPECT_THROW(con.input().read_line(), SessionEnded);
  try {
    con.output().write("Hai guadagnato");
    ADD_FAILURE() << "the text was taken";
  } catch (const SessionEnded& e) {
    EXPECT_EQ(e.how(), Ending::hung_up);
  }
  EXPECT_THROW(con.output().clear(), SessionEnded);
  EXPECT_EQ(con.screen().row(0), padded(""));
}

// Only a finished game gives status 0. In the hang-up case the player would close, yet `closed` is
// expected false: the inactive state is skipped, so its answer is never asked for.
TEST(FullScreenConsole, FinishShowsTheInactiveStateUnlessHungUpAndGivesTheDeviceBack) {
  struct Case {
    const char* name;
    Ending how;
    bool player_closes;
    int status;
    bool inactive_shown;
    bool closed;
  };
  const Case cases[] = {
      {"final score, closed by the player", Ending::finished, true, 0, true, true},
      {"final score, a signal in the inactive state", Ending::finished, false, 0, true, false},
      {"break key", Ending::break_key, true, 255, true, true},
      {"end of input", Ending::input_ended, true, 255, true, true},
      {"hang-up: no one to show it to", Ending::hung_up, true, 255, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record record;
    FullScreenConsole con = console_typing({}, record, c.player_closes);
    EXPECT_EQ(con.finish(c.how), c.status);
    EXPECT_EQ(record.inactive_shown, c.inactive_shown);
    EXPECT_TRUE(record.given_back);
    EXPECT_EQ(record.given_back_how, c.how);
    EXPECT_EQ(record.given_back_closed, c.closed);
  }
}

}  // namespace
