// A module that anyone could leave where the program must never look: it does nothing
// but say so as soon as it is loaded, and ends the process with its own status.

#include <unistd.h>

namespace {

constexpr char kRan[] = "planted module ran\n";

__attribute__((constructor)) void planted() {
  [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, kRan, sizeof kRan - 1);
  _exit(99);
}

}  // namespace
