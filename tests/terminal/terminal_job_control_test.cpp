// The game under a shell with job control: stopped from outside and brought back with
// fg, suspended with SIGTSTP and with Ctrl+Z while keys are typed ahead, and started in
// the background.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "descriptions.hpp"
#include "game_screens.hpp"
#include "interactive_shell.hpp"
#include "process_facts.hpp"
#include "tmux_driver.hpp"

namespace {

using namespace game_screens;
using interactive_shell::pane_shows_row_starting;
using tmux_driver::eventually;
using tmux_driver::Pane;
using tmux_driver::pid_in;
using tmux_driver::Snapshot;
using tmux_driver::TempDir;

// The local modes of the pane's terminal: whether it edits lines, echoes and turns keys
// into signals itself.
tcflag_t local_modes(Pane& pane) {
  const int fd = open(pane.format("#{pane_tty}").c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  termios t{};
  const bool ok = fd >= 0 && tcgetattr(fd, &t) == 0;
  if (fd >= 0) close(fd);
  return ok ? t.c_lflag & (ICANON | ECHO | ISIG) : ~tcflag_t(0);
}

// Breaks the game off and closes the inactive console, once it is there.
void break_and_close(Pane& pane) {
  pane.keys({"C-c"});
  pane.wait_until([](const Snapshot& s) { return s.title == inactive_title(); });
  pane.keys({"q"});
}

// Nothing of the game's is on the screen.
void expect_nothing_of_the_game(const Snapshot& shown) {
  for (const std::string& row : shown.rows) {
    EXPECT_EQ(row.find("Premere"), std::string::npos) << row;
    EXPECT_EQ(row.find("Quendarvolis"), std::string::npos) << row;
  }
}

// Types `key` while the shell runs a command of its own (sleep), which reads nothing,
// and waits for the shell's prompt again.
void type_with_the_shell_busy(Pane& pane, const std::string& key) {
  pane.keys({"sleep 1; echo awake", "Enter"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  pane.keys({key});
  pane_shows_row_starting(pane, "awake");
}

// The game started from the shell, at its first question.
pid_t start_at_first_question(Pane& pane, const TempDir& dir) {
  pane.keys({interactive_shell::game_line(GAMBERI_EXE), "Enter"});
  const pid_t game = pid_in(dir, "pid");
  if (pane.wait_for(opening_screen()) != opening_screen()) return -1;
  pane.keys({"Enter"});
  if (pane.wait_for(first_question_screen()) != first_question_screen()) return -1;
  return game;
}

TEST(TerminalJobControl, StoppedFromOutsideThenFgPutsModesBackAndRedraws) {
  for (int sig : {SIGSTOP, SIGTTOU, SIGTTIN}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    Pane pane(interactive_shell::command(), 80, 25, dir.path());
    ASSERT_TRUE(pane_shows_row_starting(pane, "$"));
    const pid_t game = start_at_first_question(pane, dir);
    ASSERT_GT(game, 0);
    ASSERT_EQ(kill(game, sig), 0);
    ASSERT_TRUE(pane_shows_row_starting(pane, "[1]+  Stopped"));
    pane.keys({"fg", "Enter"});

    // The game's screen, all of it and nothing of the shell's, and its own modes.
    ASSERT_EQ(pane.wait_for(first_question_screen()), first_question_screen());
    EXPECT_EQ(local_modes(pane), 0u);
    // A Tab the terminal would have moved the cursor for, and Ctrl+\ that would have
    // been SIGQUIT, reach the game: the Tab is ignored, the break ends the game.
    pane.keys({"5", "Tab", "C-\\"});
    const Snapshot inactive{inactive_view(stake(1, 10, 0, 30) + Rows{"5"}), 1, 8, inactive_title()};
    ASSERT_EQ(pane.wait_for(inactive), inactive);
    pane.keys({"q"});
    ASSERT_TRUE(eventually([&] { return process_facts::ended(game); }));
    pane.keys({"echo status=$?", "Enter"});
    EXPECT_TRUE(pane_shows_row_starting(pane, "status=255"));
  }
}

TEST(TerminalJobControl, NoKeyIsLostAcrossASuspension) {
  TempDir dir;
  Pane pane(interactive_shell::command(), 80, 25, dir.path());
  ASSERT_TRUE(pane_shows_row_starting(pane, "$"));
  const std::string shell_state = pane.format("#{alternate_on} #{pane_title}");
  const tcflag_t shell_modes = local_modes(pane);
  const pid_t game = start_at_first_question(pane, dir);
  ASSERT_GT(game, 0);
  ASSERT_EQ(kill(game, SIGTSTP), 0);
  // The shell has its terminal back while the game is stopped: its screen and modes.
  ASSERT_TRUE(pane_shows_row_starting(pane, "[1]+  Stopped"));
  EXPECT_EQ(pane.format("#{alternate_on} #{pane_title}"), shell_state);
  EXPECT_EQ(local_modes(pane), shell_modes);

  // fg and the answer in one burst: the shell takes its line, the game the rest.
  pane.keys({"fg", "Enter", "77"});
  const Snapshot typed{padded(stake(1, 10, 0, 30) + Rows{"77"}), 2, 8, running_title()};
  ASSERT_EQ(pane.wait_for(typed), typed);
  // 77 shrimps of 10 cannot be staked.
  pane.keys({"Enter", "0", "Enter"});
  EXPECT_TRUE(pane_shows_row_starting(pane, "Non puoi mettere in gioco"));
  break_and_close(pane);
  EXPECT_TRUE(eventually([&] { return process_facts::ended(game); }));
}

TEST(TerminalJobControl, CtrlZSuspendsWhereverTheGameWaitsAndFgBringsItBack) {
  const Rows harvest = weather_bad(0, 0) + market(1, 10, 0, 30);
  const struct {
    const char* what;
    std::vector<std::string> reach;  // typed at the opening screen
    Rows rows;                       // what the game shows then
    int x, y;
    bool inactive;
    std::vector<std::string> ahead;  // typed with fg, in the same burst
    Rows rows_ahead;                 // what the game shows once it has taken them
    int x_ahead;
    int status;
  } places[] = {
      {"at a question",
       {"Enter"},
       stake(1, 10, 0, 30),
       0,
       8,
       false,
       {"77"},
       stake(1, 10, 0, 30) + Rows{"77"},
       2,
       255},
      {"in the market",
       {"Enter", "0 0", "Enter"},
       harvest,
       0,
       23,
       false,
       {"6"},
       harvest + Rows{"6"},
       1,
       255},
      // Ctrl+Z does not close the inactive console: it is there again after fg.
      {"in the inactive state",
       whole_game_keys(),
       inactive_view(end_screen(70)),
       36,
       2,
       true,
       {},
       inactive_view(end_screen(70)),
       36,
       0},
  };
  // tmux's own description, and two that bind their suspend key to Ctrl+Z.
  for (const char* term : {"tmux-256color", "linux", "putty"}) {
    const descriptions::Traits traits = descriptions::traits(term);
    for (const auto& p : places) {
      SCOPED_TRACE(std::string("TERM=") + term + ", " + p.what);
      TempDir dir;
      Pane pane(interactive_shell::command(), 80, 25, dir.path());
      ASSERT_TRUE(pane_shows_row_starting(pane, "$"));
      const std::string shell_state = pane.format("#{alternate_on} #{pane_title}");
      const std::string shell_title = pane.format("#{pane_title}");
      const tcflag_t shell_modes = local_modes(pane);
      pane.keys(
          {std::string("TERM=") + term + " " + interactive_shell::game_line(GAMBERI_EXE), "Enter"});
      const pid_t game = pid_in(dir, "pid");
      ASSERT_GT(game, 0);
      const std::string title = !traits.title ? shell_title
                                : p.inactive  ? inactive_title()
                                              : running_title();
      const Snapshot first = opening_screen(traits.title ? running_title() : shell_title);
      ASSERT_EQ(pane.wait_for(first), first);
      pane.keys(p.reach);
      const Snapshot there{padded(p.rows), p.x, p.y, title};
      ASSERT_EQ(pane.wait_for(there), there);

      // The shell has its terminal back, as it had it, while the game is stopped.
      pane.keys({"C-z"});
      ASSERT_TRUE(pane_shows_row_starting(pane, "[1]+  Stopped"));
      EXPECT_TRUE(eventually([&] {
        const auto stat = process_facts::stat(game);
        return stat && stat->state == 'T';
      }));
      EXPECT_EQ(pane.format("#{alternate_on} #{pane_title}"), shell_state);
      EXPECT_EQ(local_modes(pane), shell_modes);
      if (traits.alternate_screen) expect_nothing_of_the_game(pane.snapshot());

      // fg and what follows in one burst: the shell takes its line, the game the rest.
      std::vector<std::string> burst = {"fg", "Enter"};
      burst.insert(burst.end(), p.ahead.begin(), p.ahead.end());
      pane.keys(burst);
      const Snapshot back{padded(p.rows_ahead), p.x_ahead, p.y, title};
      ASSERT_EQ(pane.wait_for(back), back);
      EXPECT_EQ(local_modes(pane), 0u);

      if (!p.inactive) {
        pane.keys({"C-c"});
        ASSERT_TRUE(pane_shows_row_starting(pane, kInactiveHint));
      }
      pane.keys({"q"});
      ASSERT_TRUE(eventually([&] { return process_facts::ended(game); }));
      pane.keys({"echo status=$?", "Enter"});
      EXPECT_TRUE(pane_shows_row_starting(pane, "status=" + std::to_string(p.status)));
    }
  }
}

// Ctrl+Z stops the job, as a terminal's suspend key does, and not the game alone: a
// script that runs the game and waits for it stops with it, and its shell can take
// the terminal back.
TEST(TerminalJobControl, CtrlZStopsTheWholeJobAndFgContinuesIt) {
  TempDir dir;
  std::ofstream(dir.path() / "run.sh") << "sh -c 'echo $$ > pid; exec \"$0\"' \"$1\"\n"
                                          "echo \"the game ended with $?\"\n";
  Pane pane(interactive_shell::command(), 80, 25, dir.path());
  ASSERT_TRUE(pane_shows_row_starting(pane, "$"));
  pane.keys({tmux_driver::shell_command({"sh", "./run.sh", GAMBERI_EXE}), "Enter"});
  const pid_t game = pid_in(dir, "pid");
  ASSERT_GT(game, 0);
  ASSERT_EQ(pane.wait_for(opening_screen()), opening_screen());
  pane.keys({"Enter"});
  ASSERT_EQ(pane.wait_for(first_question_screen()), first_question_screen());

  pane.keys({"C-z"});
  ASSERT_TRUE(pane_shows_row_starting(pane, "[1]+  Stopped"));
  EXPECT_EQ(pane.format("#{alternate_on}"), "0");
  pane.keys({"fg", "Enter", "5"});
  const Snapshot typed{padded(stake(1, 10, 0, 30) + Rows{"5"}), 1, 8, running_title()};
  ASSERT_EQ(pane.wait_for(typed), typed);
  break_and_close(pane);
  EXPECT_TRUE(pane_shows_row_starting(pane, "the game ended with 255"));
  EXPECT_TRUE(process_facts::ended(game));
}

TEST(TerminalJobControl, InTheBackgroundTheGameNeitherDrawsNorSpins) {
  TempDir dir;
  Pane pane(interactive_shell::command(), 80, 25, dir.path());
  ASSERT_TRUE(pane_shows_row_starting(pane, "$"));
  const tcflag_t shell_modes = local_modes(pane);
  // Started in the background of a shell that keeps SIGTTIN and SIGTTOU from stopping
  // it: its reads of the terminal fail with EIO for as long as it stays there.
  pane.keys({"(trap '' TTIN TTOU; " + interactive_shell::game_line(GAMBERI_EXE) + ") &", "Enter"});
  const pid_t game = pid_in(dir, "pid");
  ASSERT_GT(game, 0);
  ASSERT_TRUE(eventually([&] { return process_facts::waits_for_input(game); }));
  const auto waiting = process_facts::stat(game);
  ASSERT_TRUE(waiting);
  // The shell's screen, as the shell has it.
  EXPECT_EQ(pane.format("#{alternate_on}"), "0");
  expect_nothing_of_the_game(pane.snapshot());

  // A key typed while the shell waits for a command of its own, and so does not read:
  // the game is the one reader, and its read fails. That is the end of its input.
  type_with_the_shell_busy(pane, "Enter");
  ASSERT_TRUE(eventually([&] { return process_facts::ended(game); }));
  if (const auto ended = process_facts::stat(game)) {
    EXPECT_LE(ended->cpu_ticks - waiting->cpu_ticks, process_facts::kEndingCpuTicks);
  }
  ASSERT_TRUE(pane_shows_row_starting(pane, "[1]+  Exit 255"));
  expect_nothing_of_the_game(pane.snapshot());
  EXPECT_EQ(pane.format("#{alternate_on}"), "0");
  EXPECT_EQ(local_modes(pane), shell_modes);
}

TEST(TerminalJobControl, StartedInTheBackgroundItStopsAtItsFirstReadAndFgBringsIt) {
  TempDir dir;
  Pane pane(interactive_shell::command(), 80, 25, dir.path());
  ASSERT_TRUE(pane_shows_row_starting(pane, "$"));
  pane.keys({interactive_shell::game_line(GAMBERI_EXE) + " &", "Enter"});
  const pid_t game = pid_in(dir, "pid");
  ASSERT_GT(game, 0);
  // The game is the one reader, as above: its read stops it.
  type_with_the_shell_busy(pane, "Enter");
  ASSERT_TRUE(pane_shows_row_starting(pane, "[1]+  Stopped"));
  ASSERT_TRUE(eventually(
      [&] { return process_facts::stat(game) && process_facts::stat(game)->state == 'T'; }));
  EXPECT_EQ(pane.format("#{alternate_on}"), "0");

  pane.keys({"fg", "Enter"});
  ASSERT_EQ(pane.wait_for(opening_screen()), opening_screen());
  EXPECT_EQ(local_modes(pane), 0u);
  pane.keys({"Enter"});
  ASSERT_EQ(pane.wait_for(first_question_screen()), first_question_screen());
  break_and_close(pane);
  ASSERT_TRUE(eventually([&] { return process_facts::ended(game); }));
  pane.keys({"echo status=$?", "Enter"});
  EXPECT_TRUE(pane_shows_row_starting(pane, "status=255"));
}

}  // namespace
