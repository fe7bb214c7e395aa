// The window back end as a module that the program loads only when it opens a window,
// so that a game on a terminal or in a pipe never loads the window toolkit.

#include "console/backend_module.hpp"
#include "window_backend.hpp"

extern "C" __attribute__((visibility("default"))) int gamberi_open_backend_v1(
    const gamberi_open_request* request, gamberi_opened* opened, char* why_not,
    std::size_t why_not_size) {
  static_assert(std::is_same_v<decltype(gamberi_open_backend_v1), gamberi_open_backend_fn>);
  return console::module::serve(
      request, opened, why_not, why_not_size, "window",
      [](const gamberi_open_request& r) { return console::open_window_backend(r.title); });
}
