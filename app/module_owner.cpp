#include "module_owner.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace app {
namespace {

// Root, the user, and whoever owns the executable (where it can be told): all of them
// could change the program the user runs anyway.
bool trusted_owner(uid_t owner, const std::string& executable) {
  if (owner == 0 || owner == geteuid()) return true;
  struct stat program {};
  return !executable.empty() && stat(executable.c_str(), &program) == 0 && owner == program.st_uid;
}

}  // namespace

std::string module_owner_fault(const struct stat& st, const std::string& executable) {
  if (!trusted_owner(st.st_uid, executable)) {
    return "it belongs to another user (" + std::to_string(st.st_uid) + ")";
  }
  if ((st.st_mode & S_IWOTH) != 0) return "anyone can write to it";
  return {};
}

}  // namespace app
