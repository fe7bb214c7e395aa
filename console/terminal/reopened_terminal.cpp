#include "reopened_terminal.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace console::terminal {

int reopened_terminal(int fd, int flags) {
  struct stat shared {};
  if (fstat(fd, &shared) != 0 || !S_ISCHR(shared.st_mode)) return -1;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int again = ::open(path.c_str(), flags | O_NOCTTY | O_CLOEXEC);
  if (again < 0) return -1;
  struct stat own {};
  if (fstat(again, &own) != 0 || own.st_rdev != shared.st_rdev) {
    ::close(again);
    return -1;
  }
  return again;
}

}  // namespace console::terminal
