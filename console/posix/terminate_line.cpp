// The C++ runtime's own terminate handler names the exception that was not caught by
// demangling its type: with the runtime linked in, that demangler is some 50 KB of code
// in the program and again in each module, all of it mapped in with the pages around
// the code that runs. The program catches what it throws, so an exception that gets
// away is a fault of its own: one fixed line says so, and abort() then ends the process
// as the runtime's handler would, through the back end's handler for SIGABRT, which
// gives the terminal back first.

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  constexpr std::string_view kLine = "gamberi: internal fault: an exception was not caught\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kLine.data(), kLine.size());
  std::abort();
}

}  // namespace __gnu_cxx
