#pragma once

#include <string_view>

namespace app {

// Writes all of `bytes` to `fd`, or says it could not. A reader that has gone (a closed
// pipe) or a file at its size limit is a failed write, not a death by SIGPIPE or
// SIGXFSZ: the program's status stays its own to decide.
bool write_quietly(int fd, std::string_view bytes);

}  // namespace app
