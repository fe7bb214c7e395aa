#include "own_executable.hpp"

#include <sys/auxv.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace app {
namespace {

std::string from_proc() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0 || path[0] != '/') return {};
  return std::string(path, static_cast<std::size_t>(n));
}

// The kernel keeps the file name that execve() was given. It names the executable that
// was started, unlike argv[0], which is the caller's to choose.
std::string from_exec_name() {
  const auto* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (name == nullptr) return {};
  char resolved[PATH_MAX];
  if (realpath(name, resolved) == nullptr || resolved[0] != '/') return {};
  return resolved;
}

}  // namespace

// Asked once: the title and the search for the back ends both want it. The name execve()
// was given comes first: resolved, it names the file /proc names, and the first lookup
// through /proc costs a new process tens of microseconds, which the game's start would
// show. /proc answers where the name cannot be resolved (a program started from a
// descriptor since closed).
const std::string& own_executable() {
  static const std::string found = [] {
    std::string path = from_exec_name();
    return path.empty() ? from_proc() : path;
  }();
  return found;
}

}  // namespace app
