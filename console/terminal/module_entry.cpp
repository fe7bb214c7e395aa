// The terminal back end as a module that the program loads only when it drives a
// terminal, so that a game in a pipe never loads curses.

#include "console/backend_module.hpp"
#include "terminal_backend.hpp"

extern "C" __attribute__((visibility("default"))) int gamberi_open_backend_v1(
    const gamberi_open_request* request, gamberi_opened* opened, char* why_not,
    std::size_t why_not_size) {
  using namespace console;
  static_assert(std::is_same_v<decltype(gamberi_open_backend_v1), gamberi_open_backend_fn>);
  Opened result;
  try {
    result = request->abi_version == module::kAbiVersion
                 ? open_terminal_backend(request->in_fd, request->out_fd, request->title)
                 : Opened::failed("the terminal module was built for another version of the game");
  } catch (...) {
    result = Opened::failed("out of memory while opening the terminal");
  }
  return module::hand_over(std::move(result), opened, why_not, why_not_size);
}
