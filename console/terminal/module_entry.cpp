// The terminal back end as a module that the program loads only when it drives a
// terminal, so that a game in a pipe never loads the terminal database library.

#include "console/backend_module.hpp"
#include "terminal_backend.hpp"

extern "C" __attribute__((visibility("default"))) int gamberi_open_backend_v1(
    const gamberi_open_request* request, gamberi_opened* opened, char* why_not,
    std::size_t why_not_size) {
  static_assert(std::is_same_v<decltype(gamberi_open_backend_v1), gamberi_open_backend_fn>);
  return console::module::serve(request, opened, why_not, why_not_size, "terminal",
                                [](const gamberi_open_request& r) {
                                  return console::open_terminal_backend(r.in_fd, r.out_fd, r.title);
                                });
}
