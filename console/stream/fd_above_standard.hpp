#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace console::stream {

// A descriptor of the back end's own, moved above 2 if it took the place of a closed
// standard one: there the game would read or write it as its standard input or output.
// Returns the descriptor to use, or -1 (the given one is closed then).
inline int above_standard(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

}  // namespace console::stream
