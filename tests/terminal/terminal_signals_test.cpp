// Signals against the game on a pseudo-terminal of the test's own: a terminal that
// takes no output, signals at every moment of the start, and every signal that ends a
// process.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "game_screens.hpp"
#include "process_facts.hpp"
#include "pty_driver.hpp"
#include "terminal_state.hpp"

namespace {

using game_screens::kFirstQuestion;
using game_screens::kOpeningPrompt;
using namespace std::chrono_literals;
using pty_driver::PtyOptions;
using pty_driver::PtyProgram;

std::string describe(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// CPU time the game may use in a second while it waits for a terminal that takes no
// output: none to speak of; a loop of write() and EAGAIN takes the whole second.
constexpr long kIdleCpuTicks = 10;

TEST(TerminalSignals, SignalsEndTheWaitForATerminalThatTakesNoOutput) {
  enum class Stall { output_stopped, output_not_read };
  const struct {
    const char* what;
    Stall stall;
    bool nonblocking;
    int signal;
  } cases[] = {
      {"output stopped, SIGTERM", Stall::output_stopped, false, SIGTERM},
      {"output stopped, SIGHUP", Stall::output_stopped, false, SIGHUP},
      {"output stopped, SIGINT then SIGTERM", Stall::output_stopped, false, SIGINT},
      {"output stopped on a non-blocking terminal, SIGTERM", Stall::output_stopped, true, SIGTERM},
      {"output never read, SIGTERM", Stall::output_not_read, false, SIGTERM},
      {"output never read on a non-blocking terminal, SIGINT then SIGTERM", Stall::output_not_read,
       true, SIGINT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PtyOptions options;
    options.nonblocking = c.nonblocking;
    PtyProgram game(GAMBERI_EXE, options);
    ASSERT_TRUE(game.read_until_contains(kOpeningPrompt));
    ASSERT_TRUE(game.settle());
    if (c.stall == Stall::output_stopped) {
      game.stop_output(true);
      game.type("\r");
    } else {
      // Every resize redraws the whole screen, and nothing reads it: the terminal's
      // buffers fill up.
      for (int i = 0; i < 300; ++i) {
        game.resize(80 + i % 2, 25);
        std::this_thread::sleep_for(1ms);
      }
    }
    std::this_thread::sleep_for(200ms);
    const auto before = process_facts::stat(game.pid());
    ASSERT_TRUE(before);
    std::this_thread::sleep_for(1s);
    const auto waiting = process_facts::stat(game.pid());
    ASSERT_TRUE(waiting);
    EXPECT_NE(waiting->state, 'Z');
    EXPECT_LE(waiting->cpu_ticks - before->cpu_ticks, kIdleCpuTicks);

    ASSERT_EQ(kill(game.pid(), c.signal), 0);
    if (c.signal == SIGINT) {
      // A break ends the wait for the game, not the program: the inactive console waits
      // for the terminal in turn, until SIGTERM.
      std::this_thread::sleep_for(300ms);
      EXPECT_FALSE(process_facts::ended(game.pid()));
      ASSERT_EQ(kill(game.pid(), SIGTERM), 0);
    }
    const auto ended = game.wait();
    ASSERT_TRUE(ended) << "still running";
    EXPECT_TRUE(WIFEXITED(ended->status) && WEXITSTATUS(ended->status) == 255)
        << describe(ended->status);
    EXPECT_LE(ended->cpu_ticks - waiting->cpu_ticks, process_facts::kEndingCpuTicks);
  }
}

// How a signal ends the game once the terminal is the game's: SIGHUP and SIGTERM end
// it with 255, SIGINT breaks it off (the inactive console then closes with a key, 255),
// and every other signal that ends a process ends it by the default action, once the
// terminal is put back.
bool ends_as_documented(int sig, int status) {
  if (sig == SIGHUP || sig == SIGTERM || sig == SIGINT) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 255;
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == sig;
}

// The modes a terminal has before any program has changed them.
termios fresh_modes() {
  PtyProgram cat("/bin/cat", PtyOptions{});
  return cat.modes();
}

TEST(TerminalSignals, SignalsDuringTheStartEndTheGameAsDocumented) {
  const termios fresh = fresh_modes();
  // How long the game takes to show its opening prompt, the longest of a few starts on
  // a machine that may be busy with other tests: the signals are spread over twice
  // that.
  auto start_up = std::chrono::microseconds(0);
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    PtyProgram game(GAMBERI_EXE, PtyOptions{});
    ASSERT_TRUE(game.read_until_contains(kOpeningPrompt));
    start_up = std::max(start_up, std::chrono::duration_cast<std::chrono::microseconds>(
                                      std::chrono::steady_clock::now() - t0));
  }
  const int signals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGUSR1, SIGPIPE};
  constexpr int kRuns = 300;
  int by_default = 0;  // runs the signal ended before the game had touched the terminal
  // A machine that grows busier after the measure makes the start slower than measured;
  // the spread then widens, so that the signals still reach past the start.
  double spread = 2.0;
  for (int run = 0; run < kRuns; ++run) {
    const int sig = signals[run % std::size(signals)];
    const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(
        start_up * spread * ((run * 7919) % kRuns) / kRuns);
    SCOPED_TRACE(std::string(strsignal(sig)) + " after " + std::to_string(delay.count()) + " us");
    PtyProgram game(GAMBERI_EXE, PtyOptions{});
    std::this_thread::sleep_for(delay);
    ASSERT_EQ(kill(game.pid(), sig), 0);
    if (sig == SIGINT) {
      game.read_until([&](const std::string& out) {
        return out.find("(Inactive ") != std::string::npos || process_facts::ended(game.pid());
      });
      // Inactive, or ended by the signal before the game had begun.
      if (game.output().find("(Inactive ") != std::string::npos) game.type("q");
    }
    const auto ended = game.wait();
    ASSERT_TRUE(ended) << "still running";
    const bool untouched =
        game.output().empty() && WIFSIGNALED(ended->status) && WTERMSIG(ended->status) == sig;
    by_default += untouched ? 1 : 0;
    if (untouched && by_default * 3 > run + 1) spread = std::min(spread * 1.25, 40.0);
    EXPECT_TRUE(untouched || ends_as_documented(sig, ended->status)) << describe(ended->status);
    EXPECT_EQ(terminal_state::changed_by(game.output(), 25), "")
        << testing::PrintToString(game.output());
    EXPECT_TRUE(same_modes(game.modes(), fresh));
  }
  // The spread reaches past the start: most signals come once the game has begun.
  EXPECT_LT(by_default, kRuns / 2);
}

TEST(TerminalSignals, EverySignalThatEndsAProcessPutsTheTerminalBackFirst) {
  const termios fresh = fresh_modes();
  std::vector<int> fatal = {SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
                            SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGSTKFLT, SIGXCPU, SIGXFSZ,
                            SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) fatal.push_back(sig);
  for (int sig : fatal) {
    SCOPED_TRACE(strsignal(sig));
    PtyProgram game(GAMBERI_EXE, PtyOptions{});
    ASSERT_TRUE(game.read_until_contains(kOpeningPrompt));
    game.type("\r");
    ASSERT_TRUE(game.read_until_contains(kFirstQuestion));
    ASSERT_TRUE(game.settle());
    ASSERT_EQ(kill(game.pid(), sig), 0);
    const auto ended = game.wait();
    ASSERT_TRUE(ended) << "still running";
    EXPECT_TRUE(WIFSIGNALED(ended->status) && WTERMSIG(ended->status) == sig)
        << describe(ended->status);
    EXPECT_EQ(terminal_state::changed_by(game.output(), 25), "")
        << testing::PrintToString(game.output());
    EXPECT_TRUE(same_modes(game.modes(), fresh));
  }
}

}  // namespace
