#include "reopened_terminal.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

namespace console::terminal {
namespace {

bool same_node(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A pseudo-terminal's own node, where /dev/pts is the instance it comes from: the first
// lookup through /proc costs a new process tens of microseconds, which the game's start
// would show. Looked at before it is opened, so that a pseudo-terminal of another
// instance that happens to have the same number is never opened (nor its last close
// made by us).
std::string own_pts_node(const struct stat& shared) {
  constexpr unsigned kPtsMajor = 136;
  if (major(shared.st_rdev) != kPtsMajor) return {};
  std::string path = "/dev/pts/" + std::to_string(minor(shared.st_rdev));
  struct stat node {};
  if (stat(path.c_str(), &node) != 0 || !same_node(node, shared)) return {};
  return path;
}

int opened_as(const std::string& path, int flags, const struct stat& shared) {
  const int again = ::open(path.c_str(), flags | O_NOCTTY | O_CLOEXEC);
  if (again < 0) return -1;
  struct stat own {};
  if (fstat(again, &own) != 0 || !same_node(own, shared)) {
    ::close(again);
    return -1;
  }
  return again;
}

}  // namespace

int reopened_terminal(int fd, int flags) {
  struct stat shared {};
  if (fstat(fd, &shared) != 0 || !S_ISCHR(shared.st_mode)) return -1;
  if (const std::string node = own_pts_node(shared); !node.empty()) {
    if (const int again = opened_as(node, flags, shared); again >= 0) return again;
  }
  return opened_as("/proc/self/fd/" + std::to_string(fd), flags, shared);
}

}  // namespace console::terminal
