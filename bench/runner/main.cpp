// Measures the program side by side with the lower bound of each figure, in one run,
// and prints the table of medians and ratios. Every measurement first checks that the
// program did what it should; a run that went wrong stops the whole benchmark.
//
//   bench_runner GAMBERI TOOLS DATA WORK [RUNS [GROUP...]]
//
// GROUPs pick figure groups (pipes, start-up, terminal, echo, instructions, window,
// runtime, wine); all of them by default.
//
// GAMBERI is run where it was built, next to whatever it loads; TOOLS holds the
// lower-bound programs; DATA is bench/; WORK takes the files the runner writes.

#include <signal.h>
#include <stdlib.h>
#include <sys/personality.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "common.hpp"
#include "report.hpp"
#include "setup.hpp"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: bench_runner GAMBERI TOOLS DATA WORK [RUNS [GROUP...]]\n");
    return 2;
  }
  bench::Setup setup{argv[1], argv[2], argv[3], argv[4], argc > 5 ? std::atoi(argv[5]) : 20};
  if (setup.runs < 1) setup.runs = 1;
  signal(SIGPIPE, SIG_IGN);
  // Every program started gets the same addresses each run, and touches the same
  // pages: with addresses chosen at random, the peak memory of one program on one
  // input varies by a tenth from one run to the next.
  if (personality(ADDR_NO_RANDOMIZE) == -1) {
    std::perror("bench_runner: personality");
    return 1;
  }
  // The terminal the pty programs see, the same for every run.
  setenv("TERM", "xterm-256color", 1);
  setenv("LANG", "C.UTF-8", 1);
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LINES", "COLUMNS", "TMUX", "TERMINFO"}) {
    unsetenv(var);
  }

  const struct {
    const char* name;
    void (*measure)(const bench::Setup&);
  } groups[] = {
      {"pipes", bench::stream_figures},
      {"start-up", bench::pipe_start_up},
      {"terminal", bench::terminal_figures},
      {"echo", bench::echo_figure},
      {"instructions", bench::instruction_figures},
      {"window", bench::window_figures},
      {"runtime", bench::runtime_figures},
      {"wine", bench::wine_figures},
  };
  std::vector<const char*> wanted(argv + std::min(argc, 6), argv + argc);
  for (const char* name : wanted) {
    if (std::none_of(std::begin(groups), std::end(groups),
                     [name](const auto& g) { return std::strcmp(g.name, name) == 0; })) {
      std::fprintf(stderr, "bench_runner: no figure group %s\n", name);
      return 2;
    }
  }

  try {
    std::filesystem::create_directories(setup.work);
    bench::print_header(setup.runs);
    for (const auto& group : groups) {
      if (wanted.empty() || std::any_of(wanted.begin(), wanted.end(), [&](const char* name) {
            return std::strcmp(name, group.name) == 0;
          })) {
        group.measure(setup);
      }
    }
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "\nbench: FAILED, no figures from this run: %s\n", e.what());
    return 1;
  }
  std::printf("\n%d goal(s) missed.\n", bench::missed_goals());
  return 0;
}
