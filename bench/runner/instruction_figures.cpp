// Instructions, counted by callgrind, so that they repeat whatever else the machine
// does: a whole full-screen game on a terminal, and the game's logic alone against a
// console in memory. Each against the figure recorded in bench/, so that growth shows.

#include <filesystem>
#include <regex>

#include "common.hpp"
#include "pipes.hpp"
#include "report.hpp"
#include "setup.hpp"
#include "terminal_session.hpp"

namespace bench {
namespace {

// valgrind with callgrind, following the programs that the first one starts, each
// writing its totals to a log of its own in the work folder.
std::vector<std::string> callgrind(const Setup& s, const std::string& log,
                                   const std::vector<std::string>& argv) {
  std::vector<std::string> command = {"valgrind", "--tool=callgrind", "--trace-children=yes",
                                      "--callgrind-out-file=/dev/null",
                                      "--log-file=" + s.scratch(log + ".%p.log")};
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

void remove_logs(const Setup& s, const std::string& log) {
  for (const auto& entry : std::filesystem::directory_iterator(s.work)) {
    if (entry.path().filename().string().starts_with(log + ".")) {
      std::filesystem::remove(entry.path());
    }
  }
}

// The instructions of every process that wrote a log.
double collected(const Setup& s, const std::string& log) {
  static const std::regex kCollected("Collected : ([0-9]+)");
  double total = 0;
  int logs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(s.work)) {
    if (!entry.path().filename().string().starts_with(log + ".")) continue;
    const std::string text = read_file(entry.path().string());
    std::smatch m;
    if (!std::regex_search(text, m, kCollected))
      fail("no instruction count in " + entry.path().string());
    total += std::stod(m[1]);
    ++logs;
  }
  if (logs == 0) fail("valgrind wrote no log for " + log);
  return total;
}

double recorded(const Setup& s, const std::string& name) {
  const std::string text = read_file(s.datum(name));
  const double n = std::atof(text.c_str());
  if (n <= 0) fail("no figure in bench/" + name);
  return n;
}

// Growth shows in the ratio; a little noise from the loader is no growth.
const Goal kNoGrowth = ratio_at_most(1.005, "no growth");

}  // namespace

void instruction_figures(const Setup& s) {
  remove_logs(s, "full-screen");
  record_session(callgrind(s, "full-screen", {s.gamberi}), scripted_terminal_game(s));
  report("A whole full-screen game on a terminal (callgrind)",
         {collected(s, "full-screen"), "instructions"},
         "the figure recorded in `bench/full-screen-instructions`",
         {recorded(s, "full-screen-instructions"), "instructions"},
         value_at_most(30e6, "\u2264 30 M"));

  remove_logs(s, "game-logic");
  const PipeRun logic = run_on_pipes(
      callgrind(s, "game-logic", {s.tool("game_logic"), s.datum("scripted-game.txt")}), "");
  expect(logic, 0, "game_logic under valgrind");
  if (logic.output != "final score 476\n") fail("game_logic did not end with the score 476");
  report("The game's logic against an in-memory console (callgrind)",
         {collected(s, "game-logic"), "instructions"},
         "the figure recorded in `bench/game-logic-instructions`",
         {recorded(s, "game-logic-instructions"), "instructions"}, kNoGrowth);
}

}  // namespace bench
