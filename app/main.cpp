// Reads the command line, picks the console's back end, plays one game, and leaves the
// console as the game's ending wants it.

#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string_view>

#include "app/command_line.hpp"
#include "app/memory_reserve.hpp"
#include "app/open_console.hpp"
#include "app/quiet_write.hpp"
#include "app/reply.hpp"
#include "app/say.hpp"
#include "console/backend.hpp"
#include "console/console.hpp"
#include "game/game.hpp"

namespace {

int run(int argc, char** argv) {
  // Answered before any back end opens: help, version and refusals draw nothing.
  const app::CommandLine command = app::read_command_line(
      argc, argv, {std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")});
  if (command.action != app::Action::play) return app::reply(command);

  const app::OpenedConsole opened = app::open_console(command.options.window);
  if (!opened.backend) return app::kNoWindow;
  console::Console con(opened.backend->output(), opened.backend->input());
  game::State state;
  game::WeatherGenerator weather;
  console::Ending how = console::Ending::finished;
  try {
    game::play(con, state, weather);
  } catch (const console::SessionEnded& ended) {
    how = ended.how();
  }
  const int status = opened.backend->finish(how);
  // A transcript shows nothing of it: the game only stops where the input does.
  if (how == console::Ending::input_ended && opened.plain_streams) {
    app::say("the input ended before the game did");
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // A memory limit (ulimit -v) the program cannot work in ends it with a line: whatever
  // back end was open has been given back on the way out. The line is written as it
  // stands, since nothing more may be had to build it in.
  constexpr std::string_view kOutOfMemory = "gamberi: out of memory\n";
  const int cut_short = console::exit_status(console::Ending::hung_up);
  if (!app::hold_memory_reserve()) {
    app::write_line_quietly(STDERR_FILENO, kOutOfMemory);
    return cut_short;
  }
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    app::write_line_quietly(STDERR_FILENO, kOutOfMemory);
    return cut_short;
  }
}
