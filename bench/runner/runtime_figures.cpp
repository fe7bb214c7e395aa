// The C++ runtime linked into the program and its modules (GAMBERI_STATIC_CXX_RUNTIME)
// against the very same sources linked with the shared libstdc++ and libgcc_s, which
// bench/run builds beside it and names in BENCH_SHARED_RUNTIME_GAMBERI: the scripted
// game on pipes, the start-up on a pipe and on a terminal, and the peak memory of each.

#include <cstdlib>
#include <cstring>

#include "common.hpp"
#include "peak_memory.hpp"
#include "pipes.hpp"
#include "report.hpp"
#include "samples.hpp"
#include "setup.hpp"
#include "terminal_session.hpp"

namespace bench {
namespace {

// Whether the program asks the dynamic linker for the shared C++ runtime: the figures
// compare nothing unless exactly one of the two does.
bool links_shared_runtime(const std::string& program) {
  const PipeRun dynamic = run_on_pipes({"readelf", "-d", program}, "");
  expect(dynamic, 0, "readelf -d " + program);
  return dynamic.output.find("[libstdc++.so.6]") != std::string::npos;
}

struct Build {
  std::string program;
  // Its own: the terminal's title is the program's path.
  TerminalSession session;
  Samples game, pipe_start, terminal_start;
};

}  // namespace

void runtime_figures(const Setup& s) {
  const char* shared = std::getenv("BENCH_SHARED_RUNTIME_GAMBERI");
  if (shared == nullptr || *shared == '\0') {
    fail("BENCH_SHARED_RUNTIME_GAMBERI names no program with the shared C++ runtime");
  }
  Build linked{s.gamberi, {}, {}, {}, {}};
  Build loaded{shared, {}, {}, {}, {}};
  if (links_shared_runtime(linked.program) || !links_shared_runtime(loaded.program)) {
    fail(linked.program + " must carry the C++ runtime and " + loaded.program + " load it");
  }

  // Both must write the same bytes: the whole game, and the opening up to its prompt,
  // after which the end of input ends the game with a line end.
  const std::string input = scripted_game(s);
  const PipeRun reference = run_on_pipes({linked.program}, input);
  expect(reference, 0, linked.program + " on the scripted game");
  const std::size_t prompt = reference.output.find(kOpeningPrompt);
  if (prompt == std::string::npos) fail("the opening on a pipe has no prompt");
  const std::string cut_short =
      reference.output.substr(0, prompt + std::strlen(kOpeningPrompt)) + "\n";
  PipeOptions whole;
  whole.expected = &reference.output;
  PipeOptions until_opening;
  until_opening.expected = &cut_short;
  until_opening.hold_input_until = cut_short.size() - 1;
  const TerminalScript script = scripted_terminal_game(s);
  for (Build* b : {&linked, &loaded}) b->session = record_session({b->program}, script);

  for (int i = 0; i < s.runs; ++i) {
    for (Build* b : {&linked, &loaded}) {
      const PipeRun game = run_on_pipes({b->program}, input, whole);
      expect(game, 0, b->program + " on the scripted game");
      b->game.add(game.wall_us);
      const PipeRun start = run_on_pipes({b->program}, "", until_opening);
      expect(start, 255, b->program + " starting on a pipe");
      if (!start.ran_on) fail(b->program + " ended before its input did");
      b->pipe_start.add(start.held_us);
      b->terminal_start.add(time_start_up({b->program}, b->session));
    }
  }
  for (Build* b : {&linked, &loaded}) {
    const PeakMemory memory(s, "runtime");
    for (int i = 0; i < kMemoryRuns; ++i) {
      expect(run_on_pipes(memory.wrap({b->program}), input, whole), 0,
             b->program + " on the scripted game");
      b->game.add_peak(memory.kib());
    }
    b->terminal_start.add_peak(session_peak_kib(s, b->program, b->session, script));
  }

  const std::string shared_build = "the same with the shared C++ runtime";
  report("C++ runtime linked in: the scripted game on pipes, wall time", linked.game.time(),
         shared_build, loaded.game.time(), no_goal());
  report("C++ runtime linked in: start-up on a pipe", linked.pipe_start.time(), shared_build,
         loaded.pipe_start.time(), no_goal());
  report("C++ runtime linked in: start-up on a terminal", linked.terminal_start.time(),
         shared_build, loaded.terminal_start.time(), no_goal());
  report("C++ runtime linked in: peak memory on pipes, the scripted game", linked.game.memory(),
         shared_build, loaded.game.memory(), no_goal());
  report("C++ runtime linked in: peak memory on a terminal, the scripted game",
         linked.terminal_start.memory(), shared_build, loaded.terminal_start.memory(), no_goal());
}

}  // namespace bench
