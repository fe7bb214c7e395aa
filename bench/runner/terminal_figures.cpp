// The scripted game on a terminal: start-up until the opening is drawn, each Enter
// until the next prompt is drawn, the bytes the game sends, and its peak memory.
// The lower bounds write the very bytes the game wrote, recorded once: a replay that
// writes each answer in one write, and cat.

#include "common.hpp"
#include "peak_memory.hpp"
#include "pipes.hpp"
#include "pty.hpp"
#include "report.hpp"
#include "samples.hpp"
#include "setup.hpp"
#include "terminal_session.hpp"

namespace bench {

namespace {

// Start-ups timed for every run of the session: one a session would leave the median of
// the start-up to a handful of samples, which a busy machine sways.
constexpr int kStartUpsPerRun = 10;

// The peak memories are both taken as the program ends, as peak_rss reads them.

// The peak memory of cat sending the whole game's bytes to a terminal.
long cat_on_terminal(const Setup& s, const std::string& file, const std::string& bytes) {
  const PeakMemory memory(s, "terminal");
  long most = 0;
  for (int i = 0; i < kMemoryRuns; ++i) {
    PtyProcess cat(memory.wrap({"cat", file}), true);
    cat.read_to(bytes.size());
    const Exit exit = cat.finish();
    const std::string difference = first_difference(cat.seen(), bytes);
    if (exit.status != 0 || !difference.empty()) fail("cat on a terminal: " + difference);
    most = std::max(most, memory.kib());
  }
  return most;
}

}  // namespace

void terminal_figures(const Setup& s) {
  const TerminalScript script = scripted_terminal_game(s);
  const TerminalSession session = record_session({s.gamberi}, script);
  const std::string records = s.scratch("session.records");
  write_file(records, replay_records(session));
  const std::string bytes = session.all();
  const std::string bytes_file = s.scratch("session.bytes");
  write_file(bytes_file, bytes);

  Samples start, replay_start, enter, replay_enter, cat;
  for (int i = 0; i < s.runs; ++i) {
    const SessionTimes game = time_session({s.gamberi}, session, script, true);
    for (double us : game.enter_us) enter.add(us);
    const SessionTimes replay = time_session({s.tool("replay"), records}, session, script, false);
    for (double us : replay.enter_us) replay_enter.add(us);
    for (int k = 0; k < kStartUpsPerRun; ++k) {
      start.add(time_start_up({s.gamberi}, session));
      replay_start.add(time_start_up({s.tool("replay"), records}, session));
    }
  }
  start.add_peak(session_peak_kib(s, s.gamberi, session, script));
  cat.add_peak(cat_on_terminal(s, bytes_file, bytes));
  report("Start-up on a terminal: exec until the opening is drawn, median of " +
             std::to_string(start.us.size()),
         start.time(), "a C program writing the same bytes", replay_start.time(),
         ratio_at_most(1.5));
  report("Enter until the next prompt is drawn on a terminal, median of " +
             std::to_string(enter.us.size()),
         enter.time(), "a replay of the same bytes in one write", replay_enter.time(),
         ratio_at_most(1.5));

  // What a plain program would send: the texts in UTF-8, and the echo of every line.
  const std::string input = scripted_game(s);
  const PipeRun plain = run_on_pipes({s.gamberi}, input);
  expect(plain, 0, "gamberi on the scripted game");
  report("Bytes sent to the terminal over the scripted game",
         {static_cast<double>(bytes.size()), "B"}, "the game's texts and echo in UTF-8",
         {static_cast<double>(plain.output.size() + input.size()), "B"}, ratio_at_most(1.15));
  report("Peak memory on a terminal: the scripted game", start.memory(),
         "`cat` of the same bytes to a terminal", cat.memory(), ratio_at_most(1.3));
}

}  // namespace bench
