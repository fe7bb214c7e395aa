#pragma once

#include <memory>

#include "console/backend.hpp"

namespace console {

// Standard input and output as plain streams: texts out as UTF-8, a clear as a form
// feed, no echo. Works on anything: a pipe, a file, a terminal.
std::unique_ptr<Backend> open_stream_backend(int in_fd, int out_fd);

}  // namespace console
