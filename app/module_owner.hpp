#pragma once

#include <sys/stat.h>

#include <string>

namespace app {

// Whether the file of a back-end module, as fstat() found it in `st`, may be loaded into the
// program at `executable`: a module runs as the program does, so nobody may have been able to
// change it who could not change the program itself. Its owner must be root, the user
// the program runs as, or the owner of the executable, and nobody else may write to
// it. A copy of the game in a directory that everyone can write to, as /tmp is, would
// otherwise run whatever module another user left beside it. Empty when it may be
// loaded; otherwise the reason.
std::string module_owner_fault(const struct stat& st, const std::string& executable);

}  // namespace app
