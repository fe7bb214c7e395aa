#include "reply.hpp"

#include <unistd.h>

#include "console/session_ended.hpp"
#include "quiet_write.hpp"

namespace app {

int reply(const CommandLine& command) {
  if (command.action == Action::refuse) {
    // Nothing better can be done when the refusal itself cannot be written.
    write_quietly(STDERR_FILENO, command.text);
    return kBadCommandLine;
  }
  // A reader that has gone (`gamberi --help | true`) is a failed write, as in the game.
  if (!write_quietly(STDOUT_FILENO, command.text)) {
    return console::exit_status(console::Ending::hung_up);
  }
  return kSuccess;
}

}  // namespace app
