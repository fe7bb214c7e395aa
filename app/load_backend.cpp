#include "load_backend.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "console/backend_module.hpp"

namespace app {
namespace {

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

// Asked once: the title and the search for the back end both want it.
const std::string& executable_path() {
  static const std::string found = [] {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string("gamberi");
  }();
  return found;
}

console::Opened load_backend(std::string_view file, int in_fd, int out_fd,
                             const std::string& title) {
  const std::string dir = directory_of(executable_path());
  const std::string installed = dir + "/" GAMBERI_MODULE_DIR_FROM_BINDIR "/" + std::string(file);
  const std::string beside = dir + "/" + std::string(file);
  void* module = nullptr;
  std::string why_not;
  for (const std::string& path : {installed, beside}) {
    if (access(path.c_str(), F_OK) != 0) continue;
    // Lazy: curses has hundreds of functions, and a game calls a few dozen of them.
    module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (module != nullptr) break;
    const char* error = dlerror();
    why_not = "cannot load " + path + ": " + (error != nullptr ? error : "unknown error");
  }
  if (module == nullptr) {
    if (why_not.empty()) why_not = std::string(file) + " is not installed with the program";
    return console::Opened::failed(why_not);
  }
  auto* open =
      reinterpret_cast<gamberi_open_backend_fn*>(dlsym(module, console::module::kEntryPoint));
  if (open == nullptr) return console::Opened::failed(std::string(file) + " has no back end");

  const gamberi_open_request request{console::module::kAbiVersion, in_fd, out_fd, title.c_str()};
  gamberi_opened opened{};
  char why[256] = "";
  if (open(&request, &opened, why, sizeof why) == 0) return console::Opened::failed(why);
  return {console::module::take_over(opened), {}};
}

}  // namespace app
