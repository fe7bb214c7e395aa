#pragma once

namespace console::terminal {

// The terminal behind `fd` opened afresh, with `flags` (O_RDONLY or O_WRONLY, and
// O_NONBLOCK as wanted) on a description of this process's own, so that what is set on
// it leaves the one shared with the shell as it is; -1 where the system does not let it
// (a terminal that belongs to another user; one that is no pseudo-terminal without
// /proc) or `fd` is no terminal.
int reopened_terminal(int fd, int flags);

}  // namespace console::terminal
