#pragma once

// Where the runner finds what it runs, and the figure groups it measures.

#include <string>
#include <vector>

#include "terminal_session.hpp"

namespace bench {

struct Setup {
  std::string gamberi;  // the program measured, run where it was built
  std::string tools;    // the folder of the lower-bound programs and the logic driver
  std::string data;     // bench/: the script, the market generator, the recorded figures
  std::string work;     // files for cat, the replay and valgrind
  int runs = 20;

  std::string tool(const std::string& name) const { return tools + "/" + name; }
  std::string datum(const std::string& name) const { return data + "/" + name; }
  std::string scratch(const std::string& name) const { return work + "/" + name; }
};

// The scripted game of bench/scripted-game.txt: its input, its lines, and the score
// it ends with.
std::string scripted_game(const Setup& setup);
std::vector<std::string> lines_of(const std::string& input);
extern const char* const kScriptedScore;
extern const char* const kOpeningPrompt;
// The same game typed a line at a time on a terminal, and closed when it is over.
TerminalScript scripted_terminal_game(const Setup& setup);

// Figures 1 to 4 and the peak memory on pipes.
void stream_figures(const Setup& setup);
// Figure 5.
void pipe_start_up(const Setup& setup);
// Figures 6, 7 and 9, and the peak memory on a terminal.
void terminal_figures(const Setup& setup);
// Figure 8.
void echo_figure(const Setup& setup);
// Figure 10, and the game's logic alone.
void instruction_figures(const Setup& setup);
// The window's start-up and key-to-frame latency.
void window_figures(const Setup& setup);
// The C++ runtime linked in against the shared one.
void runtime_figures(const Setup& setup);
// gamberi.exe on pipes under wine, against the plain C game built the same way.
void wine_figures(const Setup& setup);

}  // namespace bench
