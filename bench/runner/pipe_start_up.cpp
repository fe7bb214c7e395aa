// Start-up on a pipe: from exec until the opening prompt has been read from the output
// pipe, with standard input open and empty meanwhile, against a C program that writes
// the same bytes and against cat.

#include <cstring>

#include "common.hpp"
#include "pipes.hpp"
#include "report.hpp"
#include "samples.hpp"
#include "setup.hpp"

namespace bench {
namespace {

// Times `argv` until `opening` has come; then its input closes and it must end with
// `status`, having written `output` in all. One that `waits` must still be running when
// the opening has come, waiting for its input.
void time_opening(const std::vector<std::string>& argv, const std::string& opening,
                  const std::string& output, int status, bool waits, Samples& samples) {
  PipeOptions until_opening;
  until_opening.expected = &output;
  until_opening.hold_input_until = opening.size();
  const PipeRun run = run_on_pipes(argv, "", until_opening);
  expect(run, status, argv[0] + " starting on a pipe");
  if (waits && !run.ran_on) fail(argv[0] + " ended before its input did");
  samples.add(run.held_us);
}

}  // namespace

void pipe_start_up(const Setup& s) {
  // What the game writes before its first wait for input: the opening, up to its
  // prompt. Cut short there, the game then ends its last line.
  const PipeRun game = run_on_pipes({s.gamberi}, scripted_game(s));
  expect(game, 0, "gamberi on the scripted game");
  const std::size_t prompt = game.output.find(kOpeningPrompt);
  if (prompt == std::string::npos) fail("the opening on a pipe has no prompt");
  const std::string opening = game.output.substr(0, prompt + std::strlen(kOpeningPrompt));
  const std::string cut_short = opening + "\n";
  const std::string plain = s.scratch("opening.out");
  write_file(plain, opening);
  const std::string records = s.scratch("opening.records");
  write_file(records, std::to_string(opening.size()) + "\n" + opening);

  Samples g, writer, cat;
  for (int i = 0; i < s.runs; ++i) {
    // The end of input at the opening's wait ends the game.
    time_opening({s.gamberi}, opening, cut_short, 255, true, g);
    time_opening({s.tool("replay"), records}, opening, opening, 0, true, writer);
    time_opening({"cat", plain}, opening, opening, 0, false, cat);
  }
  report("Start-up on a pipe: exec until the opening prompt has been read", g.time(),
         "a C program writing the same bytes", writer.time(), ratio_at_most(1.15));
  report("The same start-up", g.time(), "`cat` of the same bytes", cat.time(), no_goal());
}

}  // namespace bench
