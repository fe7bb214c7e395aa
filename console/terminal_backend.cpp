#include "backend.hpp"

namespace console {

std::unique_ptr<Backend> open_terminal_backend(int, int, const std::string&) { return nullptr; }

}  // namespace console
