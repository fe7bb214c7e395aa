#pragma once

#include <string>
#include <string_view>

#include "console/backend.hpp"

namespace app {

// The full path of this program's executable, as the system reports it.
const std::string& executable_path();

// Opens the back end of the module `file` ("gamberi-terminal.so"), found where the
// program was installed with it or, in the build tree, next to the executable; never
// anywhere the environment could point to. The module stays loaded until exit.
console::Opened load_backend(std::string_view file, int in_fd, int out_fd,
                             const std::string& title);

}  // namespace app
