// Where the console opens on Windows: plain streams for now.

#include "app/open_console.hpp"

#include <unistd.h>

#include "console/stream/stream_backend.hpp"

namespace app {

std::unique_ptr<console::Backend> open_console(bool) {
  return console::open_stream_backend(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace app
