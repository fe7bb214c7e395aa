// Picks the console's back end, plays one game, and leaves the console as the game's
// ending wants it.

#include <unistd.h>

#include <cstdio>

#include "console/backend.hpp"
#include "console/console.hpp"
#include "console/stream/stream_backend.hpp"
#include "game/game.hpp"
#include "load_backend.hpp"

namespace {

// The full screen on a terminal where there is one to drive; plain streams otherwise,
// and where the terminal cannot be driven, after saying why.
std::unique_ptr<console::Backend> open_console() {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    console::Opened terminal = app::load_backend("gamberi-terminal.so", STDIN_FILENO, STDOUT_FILENO,
                                                 app::executable_path());
    if (terminal.backend) return std::move(terminal.backend);
    std::fprintf(stderr, "gamberi: the terminal cannot be driven (%s); playing on plain streams\n",
                 terminal.why_not.c_str());
  }
  return console::open_stream_backend(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace

int main() {
  std::unique_ptr<console::Backend> backend = open_console();
  console::Console con(backend->output(), backend->input());
  game::State state;
  game::WeatherGenerator weather;
  console::Ending how = console::Ending::finished;
  try {
    game::play(con, state, weather);
  } catch (const console::SessionEnded& ended) {
    how = ended.how();
  }
  return backend->finish(how);
}
