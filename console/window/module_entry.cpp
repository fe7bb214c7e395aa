// The window back end as a module that the program loads only when it opens a window,
// so that a game on a terminal or in a pipe never loads the window toolkit.

#include "console/backend_module.hpp"
#include "window_backend.hpp"

extern "C" __attribute__((visibility("default"))) int gamberi_open_backend_v1(
    const gamberi_open_request* request, gamberi_opened* opened, char* why_not,
    std::size_t why_not_size) {
  using namespace console;
  static_assert(std::is_same_v<decltype(gamberi_open_backend_v1), gamberi_open_backend_fn>);
  Opened result;
  try {
    result = request->abi_version == module::kAbiVersion
                 ? open_window_backend(request->title)
                 : Opened::failed("the window module was built for another version of the game");
  } catch (...) {
    result = Opened::failed("out of memory while opening the window");
  }
  return module::hand_over(std::move(result), opened, why_not, why_not_size);
}
