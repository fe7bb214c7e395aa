#include "reply.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <signal.h>
#endif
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
#ifdef _WIN32
  // Nothing to ignore there, but the C library's text mode, which would write every
  // line end as CR LF: the texts go out byte for byte, as everywhere.
  _setmode(STDOUT_FILENO, _O_BINARY);
  _setmode(STDERR_FILENO, _O_BINARY);
#else
  signal(SIGPIPE, SIG_IGN);
#endif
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
