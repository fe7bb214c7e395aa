// A signal that keeps coming, as a supervisor repeating SIGTERM sends it, ends the game
// in the terminal and in its window with 255, as the first one does: never by the
// signal's default action, also while the program gives the terminal or the window
// back and exits. SIGINT breaks the game off; then the player closes what is left,
// with SIGINT still coming.

#include "signal_storm.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "contained_game.hpp"
#include "game_screens.hpp"
#include "process_facts.hpp"
#include "run_command.hpp"
#include "window_game.hpp"

namespace {

constexpr std::string_view kOpening = "Premere INVIO per continuare...";
// The inactive state's hint, in the terminal.
constexpr std::string_view kHint = "Premere INVIO, Esc o q per chiudere";

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

TEST(SignalStorm, InTheTerminalEndsWith255) {
  for (int sig : kSignals) {
    SCOPED_TRACE(strsignal(sig));
    contained_game::Start s;
    s.program = GAMBERI_EXE;
    s.env = testing_console::environment_without_display();
    s.env.push_back("TERM=xterm");
    s.on_terminal = true;
    s.storm = sig;
    s.storm_after = kOpening;
    // Broken off, the game waits inactive until it is closed: the terminal goes away.
    if (sig == SIGINT) s.hang_up_after = kHint;
    const contained_game::Ran ran = contained_game::run(s);
    EXPECT_FALSE(ran.hung) << ran.out;
    EXPECT_EQ(ran.signal, 0) << "ended by " << strsignal(ran.signal);
    EXPECT_EQ(ran.status, 255);
    EXPECT_EQ(ran.err, "");
  }
}

class SignalStormInTheWindow : public ::testing::Test {
 protected:
  window_test::XServer server_;
  window_test::XClient x_{server_.display()};
};

TEST_F(SignalStormInTheWindow, EndsWith255) {
  using namespace std::chrono;
  for (int sig : kSignals) {
    SCOPED_TRACE(strsignal(sig));
    window_test::WindowGame game(server_, window_test::Start{});
    const window_test::WindowId w = window_test::open_window(x_, game);
    bool closed = false;
    const auto deadline = steady_clock::now() + seconds(20);
    while (!process_facts::ended(game.pid()) && steady_clock::now() < deadline) {
      signal_storm::burst(game.pid(), sig);
      // Broken off, the window stays inactive until the player closes it.
      if (sig == SIGINT && !closed && x_.title(w) == game_screens::inactive_title()) {
        x_.close(w);
        closed = true;
      }
    }
    EXPECT_EQ(game.wait_for_exit(), 255) << game.err();
    EXPECT_EQ(closed, sig == SIGINT);
  }
}

}  // namespace
