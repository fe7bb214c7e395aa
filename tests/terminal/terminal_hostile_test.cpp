// The game in a real terminal against what players do to it: the ways out that
// terminal_exit_test.cpp leaves aside (the final score, Ctrl+\, Ctrl+D, signals once
// the console is inactive), a terminal that is closed under it, resizes while a line
// is being typed, a pasted line far longer than a line can be, and another program
// writing over the game's screen.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "game_screens.hpp"
#include "process_facts.hpp"
#include "tmux_driver.hpp"
#include "wrapped_game.hpp"

namespace {

using namespace game_screens;
using tmux_driver::eventually;
using tmux_driver::Pane;
using tmux_driver::pid_in;
using tmux_driver::Snapshot;
using tmux_driver::TempDir;

using namespace wrapped_game;

TEST(TerminalHostile, OtherWaysOutLeaveTheTerminalAsItWasFound) {
  const struct {
    const char* what;
    std::vector<std::string> keys;  // typed at the opening screen; the console ends inactive
    int signal;                     // sent to the inactive console, or 0
    const char* close;              // typed to the inactive console instead
    const char* status;
  } cases[] = {
      {"the final score, then Enter", whole_game_keys(), 0, "Enter", "0\n"},
      {"Ctrl+\\ at a question, then q", {"Enter", "C-\\"}, 0, "q", "255\n"},
      {"Ctrl+D at a question, then Escape", {"Enter", "C-d"}, 0, "Escape", "255\n"},
      {"SIGHUP once a break has made the console inactive", {"C-c"}, SIGHUP, nullptr, "255\n"},
      {"SIGTERM once a break has made the console inactive", {"C-c"}, SIGTERM, nullptr, "255\n"},
      {"SIGHUP once the final score has made the console inactive", whole_game_keys(), SIGHUP,
       nullptr, "0\n"},
      {"SIGTERM once the final score has made the console inactive", whole_game_keys(), SIGTERM,
       nullptr, "0\n"},
      {"a crash once the console is inactive", {"Enter", "C-d"}, SIGSEGV, nullptr, "139\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Pane pane(wrapped_game::command(dir), 80, 25, dir.path());
    ASSERT_TRUE(pane_shows_row(pane, "pronto"));
    const std::string before = pane.format(kTerminalState);
    ASSERT_NE(before.find("title=prima"), std::string::npos) << before;

    pane.keys({"Enter"});
    const pid_t game = pid_in(dir, "pid");
    ASSERT_GT(game, 0);
    ASSERT_TRUE(pane_shows_row(pane, kOpeningPrompt));
    pane.keys(c.keys);
    ASSERT_EQ(pane.wait_until([](const Snapshot& s) { return s.title == inactive_title(); }).title,
              inactive_title());
    if (c.signal != 0) {
      ASSERT_EQ(kill(game, c.signal), 0);
    } else {
      pane.keys({c.close});
    }

    expect_left_as_found(pane, dir, c.status, before);
  }
}

// Bytes written to the pane's terminal by a process other than the game, as `write`
// and `wall` do, and as any program that shares the terminal may.
void write_from_outside(Pane& pane, const std::string& bytes) {
  const int fd = open(pane.format("#{pane_tty}").c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

TEST(TerminalHostile, CtrlLGivesBackTheGamesScreenAfterAWriteFromOutside) {
  // Everything the game set up undone, and the screen written over: the shell's screen
  // back, narrow margins, mouse reports, insert mode, red text, a title of its own.
  const std::string over =
      "\x1b[?1049l\x1b[5;10r\x1b[?1000h\x1b[4h\x1b[1;31m\x1b]2;scritto\x07"
      "\x1b[2J\x1b[H\r\nMessage from root@elsewhere\r\n";
  const std::string state =
      std::string(kTerminalState) + " mouse=#{mouse_any_flag} insert=#{insert_flag}";
  const struct {
    const char* what;
    std::vector<std::string> keys;   // typed at the opening screen
    Snapshot game;                   // what the game shows then
    const char* cursor;              // the outsider's cursor, the other way from the game's
    std::vector<std::string> after;  // typed after Ctrl+L
    Snapshot game_after;             // what the game shows then
    int status;
  } cases[] = {
      {"a question with a number typed",
       {"Enter", "1"},
       {padded(stake(1, 10, 0, 30) + Rows{"1"}), 1, 8, running_title()},
       "\x1b[?25l",
       {"2", "Enter"},
       {padded(stake(1, 10, 0, 30) + Rows{"12", kSecondQuestion}), 0, 10, running_title()},
       255},
      {"the inactive console after the final score",
       whole_game_keys(),
       {inactive_view(end_screen(70)), 36, 2, inactive_title()},
       "\x1b[?25h",
       {},
       {inactive_view(end_screen(70)), 36, 2, inactive_title()},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pane pane(game_command());
    ASSERT_TRUE(pane_shows_row(pane, kOpeningPrompt));
    pane.keys(c.keys);
    ASSERT_EQ(pane.wait_for(c.game), c.game);
    const std::string game_state = pane.format(state);
    const std::vector<std::string> game_cells = pane.rows_with_attributes();

    write_from_outside(pane, over + c.cursor);
    ASSERT_TRUE(pane_shows_row(pane, "Message from root@elsewhere"));
    ASSERT_NE(pane.format(state), game_state);
    pane.keys({"C-l"});
    ASSERT_EQ(pane.wait_for(c.game), c.game);
    EXPECT_EQ(pane.format(state), game_state);
    EXPECT_EQ(pane.rows_with_attributes(), game_cells);

    // Ctrl+L put nothing on the line: the number typed goes on from where it stood.
    if (!c.after.empty()) pane.keys(c.after);
    EXPECT_EQ(pane.wait_for(c.game_after), c.game_after);
    if (c.status != 0) {
      pane.keys({"C-c"});
      ASSERT_EQ(
          pane.wait_until([](const Snapshot& s) { return s.title == inactive_title(); }).title,
          inactive_title());
    }
    pane.keys({"q"});
    EXPECT_EQ(pane.wait_for_exit(), c.status);
  }
}

TEST(TerminalHostile, KilledPaneEndsTheGameWithoutSpinning) {
  // The pane's shell turns into the wrapper, which starts the game in the background
  // and turns into a sleep that ignores SIGHUP: it outlives the terminal and never
  // waits for the game, which stays a zombie once it has ended, whose CPU time and exit
  // status /proc still shows. Leading the session to the end, it also keeps the
  // kernel from sending the game's process group SIGHUP and SIGCONT as an orphan: only
  // the terminal itself tells the game that it has gone. (A SIGCONT can also cancel the
  // stop that a sanitizer's leak check at exit waits for, and hang it.)
  constexpr const char* kOrphaning = R"(trap '' HUP
echo $$ > parent
exec 3<&0
"$1" <&3 3<&- &
echo $! > pid
exec sleep 600
)";
  const struct {
    const char* what;
    std::vector<std::string> keys;
    bool inactive;  // the keys leave the console inactive
    int status;
  } cases[] = {
      {"at a question", {"Enter"}, false, 255},
      {"inactive after a break", {"Enter", "C-c"}, true, 255},
      {"inactive after the final score", whole_game_keys(), true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Pane pane("exec " + wrapped_game::command(dir, kOrphaning), 80, 25, dir.path());
    const pid_t game = pid_in(dir, "pid");
    const pid_t parent = pid_in(dir, "parent");
    ASSERT_GT(game, 0);
    ASSERT_GT(parent, 0);
    // Whatever happens below, neither outlives the test; the game, once it is a
    // zombie, goes with its parent.
    struct KillBoth {
      pid_t game, parent;
      ~KillBoth() {
        kill(game, SIGKILL);
        kill(parent, SIGKILL);
      }
    } kill_both{game, parent};

    ASSERT_TRUE(pane_shows_row(pane, kOpeningPrompt));
    pane.keys(c.keys);
    if (c.inactive) {
      ASSERT_EQ(
          pane.wait_until([](const Snapshot& s) { return s.title == inactive_title(); }).title,
          inactive_title());
    } else {
      ASSERT_EQ(pane.wait_for(first_question_screen()), first_question_screen());
    }
    const auto running = process_facts::stat(game);
    ASSERT_TRUE(running);
    ASSERT_NE(running->state, 'Z');

    pane.kill();
    ASSERT_TRUE(eventually([&] { return process_facts::ended(game); }));
    const auto ended = process_facts::stat(game);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->state, 'Z');
    EXPECT_LE(ended->cpu_ticks - running->cpu_ticks, process_facts::kEndingCpuTicks);
    EXPECT_TRUE(WIFEXITED(ended->exit_code) && WEXITSTATUS(ended->exit_code) == c.status)
        << ended->exit_code;
  }
}

TEST(TerminalHostile, ResizesWhileALineIsTypedKeepTheViewOnTheCursor) {
  Pane pane(game_command());
  ASSERT_TRUE(pane_shows_row(pane, kOpeningPrompt));
  pane.keys({"Enter"});
  ASSERT_EQ(pane.wait_for(first_question_screen()), first_question_screen());

  const Rows question = stake(1, 10, 0, 30);
  const struct {
    const char* what;
    int cols, rows;    // the terminal's size for this step
    const char* keys;  // typed after the resize, or none
    int backspaces;    // typed after them
    std::string line;  // the line typed so far, on row 9
    int top, left;     // the cell the view shows at its top left
  } steps[] = {
      {"typed at 80x25", 80, 25, "1234567", 0, "1234567", 0, 0},
      {"shrunk to 20x5: the rows up to the cursor's", 20, 5, nullptr, 0, "1234567", 4, 0},
      {"typing past the right edge moves the view along", 20, 5, "89012345678901", 0,
       "123456789012345678901", 4, 2},
      {"1x1: the cursor's cell", 1, 1, nullptr, 0, "123456789012345678901", 8, 21},
      {"typing and erasing at 1x1", 1, 1, "9", 3, "1234567890123456789", 8, 19},
      {"grown back to 80x25: the whole screen", 80, 25, nullptr, 0, "1234567890123456789", 0, 0},
      {"larger than the screen: at its top left", 100, 30, "0", 0, "12345678901234567890", 0, 0},
      {"40x10: the cursor is in sight at the top left", 40, 10, nullptr, 0, "12345678901234567890",
       0, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    pane.resize(step.cols, step.rows);
    if (step.keys != nullptr) pane.keys({step.keys});
    for (int i = 0; i < step.backspaces; ++i) pane.keys({"BSpace"});
    const Rows screen = padded(question + Rows{step.line}, std::max(step.rows, 25));
    const int x = static_cast<int>(step.line.size()) - step.left;
    const Snapshot expected{crop(screen, step.top, step.left, step.rows, step.cols), x,
                            8 - step.top, running_title()};
    ASSERT_EQ(pane.wait_for(expected), expected);
  }

  // A burst of sizes with keys between them, none waited for: the last size and every
  // key count.
  for (const auto& size : {std::pair{20, 5}, {1, 1}, {200, 60}, {2, 2}, {33, 7}, {80, 25}}) {
    pane.resize(size.first, size.second);
    pane.keys({"BSpace"});
  }
  const Snapshot after_burst{padded(question + Rows{"12345678901234"}), 14, 8, running_title()};
  ASSERT_EQ(pane.wait_for(after_burst), after_burst);

  // The game goes on with the line as it stands once erased and typed anew.
  for (int i = 0; i < 14; ++i) pane.keys({"BSpace"});
  pane.keys({"3 4", "Enter"});
  const Snapshot harvest{padded(weather_bad(4, 12) + market(1, 6, 12, 30)), 0, 23, running_title()};
  EXPECT_EQ(pane.wait_for(harvest), harvest);
}

TEST(TerminalHostile, LinesAndColumnsOfTheEnvironmentLeaveTheTerminalsOwnSize) {
  // Whatever LINES and COLUMNS say, the game draws for the terminal's own size: a view
  // of the opening, then of the first question, then the inactive console with its hint.
  const struct {
    const char* what;
    const char* environment;
    int cols, rows;  // the terminal's size
  } cases[] = {
      {"huge LINES", "LINES=32768", 80, 25},
      {"huge COLUMNS", "COLUMNS=40000", 80, 25},
      {"both past every short", "LINES=99999999 COLUMNS=99999999", 80, 25},
      {"past every int", "LINES=99999999999999999999 COLUMNS=4294967376", 60, 20},
      {"zero", "LINES=0 COLUMNS=0", 60, 20},
      {"negative", "LINES=-25 COLUMNS=-80", 80, 25},
      {"garbage", "LINES=abc COLUMNS=25x80", 60, 20},
      {"empty", "LINES= COLUMNS=", 80, 25},
      {"smaller than the terminal", "LINES=5 COLUMNS=10", 80, 25},
      {"larger than a small terminal", "LINES=25 COLUMNS=80", 40, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.environment);
    Pane pane(std::string(c.environment) + " " + game_command(), c.cols, c.rows);
    // The view's top row, on the cursor's row, and what the view shows of `screen`.
    const auto top = [&](int cursor_row) { return std::max(0, cursor_row - (c.rows - 1)); };
    const auto view = [&](const Rows& screen, int cursor_row) {
      return padded(crop(padded(screen), top(cursor_row), 0, std::min(c.rows, 25), c.cols), c.rows);
    };
    const Snapshot opening_view{view(opening(), 19), 31, 19 - top(19), running_title()};
    ASSERT_EQ(pane.wait_for(opening_view), opening_view);
    pane.keys({"Enter"});
    const Rows question_rows = view(stake(1, 10, 0, 30), 8);
    const Snapshot question{question_rows, 0, 8 - top(8), running_title()};
    ASSERT_EQ(pane.wait_for(question), question);
    pane.keys({"C-c"});
    const Snapshot inactive{inactive_view(question_rows, c.rows), 0, 8 - top(8), inactive_title()};
    ASSERT_EQ(pane.wait_for(inactive), inactive);
    pane.keys({"q"});
    EXPECT_EQ(pane.wait_for_exit(), 255);
  }
}

// Memory the game may take while a huge line is pasted, beyond what it had before:
// room for a sanitizer's bookkeeping of the keys' small allocations, far below what
// keeping the pasted characters would take were they many more.
constexpr long kPasteMemoryMarginKiB = 32 * 1024;

TEST(TerminalHostile, HugePastedLineTakesOnlyWhatALineHolds) {
  TempDir dir;
  // 100,000 characters: zeros, then a 7 that must never reach the line.
  std::ofstream(dir.path() / "paste") << std::string(99999, '0') << '7';
  Pane pane(wrapped_game::command(dir, "sh -c 'echo $$ > pid; exec \"$0\"' \"$1\"\n"), 80, 25,
            dir.path());
  const pid_t game = pid_in(dir, "pid");
  ASSERT_GT(game, 0);
  ASSERT_TRUE(pane_shows_row(pane, kOpeningPrompt));
  pane.keys({"Enter"});
  ASSERT_EQ(pane.wait_for(first_question_screen()), first_question_screen());
  const long before_kib = process_facts::memory_kib(game, "VmHWM");
  ASSERT_GT(before_kib, 0);

  pane.paste((dir.path() / "paste").string());
  // 511 zeros echoed: six full rows and 31 cells of a seventh, the cursor behind them.
  const Rows zeros(6, std::string(80, '0'));
  const Rows question = stake(1, 10, 0, 30);
  const Snapshot pasted{padded(question + zeros + Rows{std::string(31, '0')}), 31, 14,
                        running_title()};
  ASSERT_EQ(pane.wait_for(pasted), pasted);

  pane.keys({"Enter"});
  const Snapshot next{padded(question + zeros + Rows{std::string(31, '0'), kSecondQuestion}), 0, 16,
                      running_title()};
  ASSERT_EQ(pane.wait_for(next), next);
  EXPECT_LE(process_facts::memory_kib(game, "VmHWM"), before_kib + kPasteMemoryMarginKiB);

  // The line was 0: nothing inside, nothing outside, nothing lost to the storm.
  pane.keys({"0", "Enter"});
  const Snapshot harvest{padded(weather_bad(0, 0) + market(1, 10, 0, 30)), 0, 23, running_title()};
  EXPECT_EQ(pane.wait_for(harvest), harvest);
}

TEST(TerminalHostile, TerminalFarLargerThanTheScreenScrollsRight) {
  // Many more rows and columns than the screen has: the screen at the top left must
  // scroll as on any terminal, within margins kept to its rows for the while, and the
  // scroll margins end up over all 300 rows.
  constexpr int kCols = 600, kRows = 300;
  const struct {
    const char* what;
    bool resized;  // started at 80x25 and resized at the first question
  } cases[] = {{"started that large", false}, {"resized to it at a question", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pane pane(game_command(), c.resized ? 80 : kCols, c.resized ? 25 : kRows);
    ASSERT_TRUE(pane_shows_row(pane, kOpeningPrompt));
    pane.keys({"Enter"});
    if (c.resized) {
      ASSERT_EQ(pane.wait_for(first_question_screen()), first_question_screen());
      pane.resize(kCols, kRows);
    }
    const Snapshot question{padded(stake(1, 10, 0, 30), kRows), 0, 8, running_title()};
    ASSERT_EQ(pane.wait_for(question), question);

    // As in the market test at 80x25: the refused purchase scrolls the screen by four
    // rows.
    pane.keys({"0 0", "Enter", "1", "Enter", "1", "Enter"});
    const Rows scrolled =
        Rows{"", "Quanti gamberi vuoi comprare?", "1", "Non hai abbastanza soldi", ""} +
        market(1, 10, 0, 30);
    const Snapshot refused{padded(scrolled, kRows), 0, 24, running_title()};
    ASSERT_EQ(pane.wait_for(refused), refused);

    pane.keys({"C-c"});
    Rows inactive_rows = padded(scrolled, kRows);
    inactive_rows[25] = "Premere INVIO, Esc o q per chiudere";
    const Snapshot inactive{inactive_rows, 0, 24, inactive_title()};
    ASSERT_EQ(pane.wait_for(inactive), inactive);
    pane.keys({"q"});
    EXPECT_EQ(pane.wait_for_exit(), 255);
    EXPECT_EQ(pane.format("#{scroll_region_upper},#{scroll_region_lower}"),
              "0," + std::to_string(kRows - 1));
  }
}

}  // namespace
