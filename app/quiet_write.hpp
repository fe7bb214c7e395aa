#pragma once

#include <string_view>

namespace app {

// Writes all of `bytes` to `fd`, waiting for room as long as it takes, also on a
// descriptor that another program left non-blocking, or says it could not. A reader
// that has gone (a closed pipe) or a file at its size limit is a failed write, not a
// death by SIGPIPE or SIGXFSZ: the program's status stays its own to decide.
bool write_quietly(int fd, std::string_view bytes);

// The same for a line the program can do without, such as a reason on standard error,
// which may be written where the game's status is decided and no signal can end a wait
// any more (caught_signals.hpp): what `fd` has not taken within a second (a pipe that
// nobody reads, a terminal stopped by Ctrl+S) is given up rather than hold the program
// for good. On Windows, where nothing keeps the process from being ended, it waits as
// write_quietly does.
bool write_line_quietly(int fd, std::string_view line);

}  // namespace app
