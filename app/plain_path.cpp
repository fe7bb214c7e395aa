/*
 * Finds a path to the executable that is safe from splitting: its own when plain, otherwise a
 * symbolic link below XDG_RUNTIME_DIR. plain_path_to() checks the runtime directory, then makes
 * two nested private directories and the link in the inner one. Each step that fails puts its
 * reason in why_not and ends the work.
 */
#include "plain_path.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace app {
namespace {

bool plain_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
         c == '.' || c == '_' || c == '-' || c == '+';
}

// Reads errno, so it must run before another call can change it: make_link() builds its message
// before the unlink() that tidies up.
std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

// A directory that only this user can reach: the link in it cannot be changed under
// the terminal emulator by anyone else.
bool private_directory(const std::string& path) {
  struct stat st {};
  // lstat() does not follow a link, so one standing in for the directory is refused. Mode 0700
  // passes; 0750 fails, as 0750 & 077 leaves 050.
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

bool make_private_directory(const std::string& path, std::string& why_not) {
  // EEXIST is no failure, since an earlier run may have made the directory; the check below
  // decides whether it will do.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    why_not = system_error("cannot make " + path);
    return false;
  }
  if (!private_directory(path)) {
    why_not = path + " is not a directory of this user's alone";
    return false;
  }
  return true;
}

// `link` pointing to `target`, made anew unless it already does: in one rename, so
// that a terminal emulator starting the game meanwhile never finds it missing.
bool make_link(const std::string& target, const std::string& link, std::string& why_not) {
  char current[PATH_MAX];
  // readlink() adds no terminating zero, so n bounds the comparison; it is negative when there is
  // no link yet.
  const ssize_t n = readlink(link.c_str(), current, sizeof current);
  if (n >= 0 && std::string_view(current, static_cast<std::size_t>(n)) == target) return true;
  // The process id keeps two games starting at once from sharing a temporary name. A leftover of
  // that name goes first, because symlink() does not replace one.
  const std::string fresh = link + "." + std::to_string(getpid());
  unlink(fresh.c_str());
  if (symlink(target.c_str(), fresh.c_str()) != 0) {
    why_not = system_error("cannot make a link in " + link.substr(0, link.rfind('/')));
    return false;
  }
  if (rename(fresh.c_str(), link.c_str()) != 0) {
    why_not = system_error("cannot make the link " + link);
    unlink(fresh.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool is_plain_path(std::string_view path) {
  if (path.empty() || path[0] != '/') return false;
  for (const char c : path) {
    if (!plain_byte(c)) return false;
  }
  return true;
}

std::string plain_path_to(const std::string& executable, std::string& why_not) {
  if (is_plain_path(executable)) return executable;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') {
    why_not = "its path holds more than A-Z a-z 0-9 / . _ + - and XDG_RUNTIME_DIR is not set";
    return {};
  }
  const std::string runtime_dir = runtime;
  if (!is_plain_path(runtime_dir) || !private_directory(runtime_dir)) {
    why_not =
        "its path holds more than A-Z a-z 0-9 / . _ + - and XDG_RUNTIME_DIR is not a plain "
        "path to a directory of this user's alone";
    return {};
  }
  struct stat st {};
  if (stat(executable.c_str(), &st) != 0) {
    why_not = system_error("cannot find " + executable);
    return {};
  }
  const std::string links = runtime_dir + "/gamberi";
  // Device 2049 and inode 131 give "2049-131", which adds only plain bytes to the path.
  const std::string own = links + "/" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
  const std::string link = own + "/gamberi";
  if (!make_private_directory(links, why_not) || !make_private_directory(own, why_not) ||
      !make_link(executable, link, why_not)) {
    return {};
  }
  return link;
}

}  // namespace app
