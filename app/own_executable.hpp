#pragma once

#include <string>

namespace app {

// The absolute path of this program's executable, links resolved, as the system tells
// it: from /proc where it is mounted, otherwise from the path the program was started
// by, resolved against the directory it was started in (the program never leaves
// it). Empty when neither tells.
const std::string& own_executable();

}  // namespace app
