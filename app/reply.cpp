#include "reply.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "console/session_ended.hpp"

namespace app {
namespace {

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

int reply(const CommandLine& command) {
  // A reader that has gone (`gamberi --help | true`) is a failed write, as in the game,
  // and not a death by SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  if (command.action == Action::refuse) {
    // Nothing better can be done when the refusal itself cannot be written.
    write_all(STDERR_FILENO, command.text);
    return kBadCommandLine;
  }
  if (!write_all(STDOUT_FILENO, command.text)) {
    return console::exit_status(console::Ending::hung_up);
  }
  return kSuccess;
}

}  // namespace app
