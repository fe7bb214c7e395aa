// Reads the command line, picks the console's back end, plays one game, and leaves the
// console as the game's ending wants it.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/command_line.hpp"
#include "app/reply.hpp"
#include "console/backend.hpp"
#include "console/console.hpp"
#include "console/stream/stream_backend.hpp"
#include "game/game.hpp"
#include "app/load_backend.hpp"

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

int main(int argc, char** argv) {
  // Answered before any back end opens: help, version and refusals draw nothing.
  const app::CommandLine command = app::read_command_line(
      argc, argv, {std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")});
  if (command.action != app::Action::play) return app::reply(command);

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
