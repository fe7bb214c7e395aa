// Reads the command line, picks the console's back end, plays one game, and leaves the
// console as the game's ending wants it.

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "app/command_line.hpp"
#include "app/reply.hpp"
#include "console/backend.hpp"
#include "console/console.hpp"
#include "game/game.hpp"

namespace {

// The console's title: the full path of this program's executable.
std::string executable_path() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string("gamberi");
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before any back end opens: help, version and refusals draw nothing.
  const app::CommandLine command = app::read_command_line(
      argc, argv, {std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")});
  if (command.action != app::Action::play) return app::reply(command);

  std::unique_ptr<console::Backend> backend;
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    backend = console::open_terminal_backend(STDIN_FILENO, STDOUT_FILENO, executable_path());
  }
  if (!backend) backend = console::open_stream_backend(STDIN_FILENO, STDOUT_FILENO);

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
