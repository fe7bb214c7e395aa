#include "load_backend.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/backend_module.hpp"
#include "console/posix/owned_fd.hpp"
#include "module_file.hpp"
#include "module_owner.hpp"
#include "own_executable.hpp"

#ifndef GAMBERI_MODULE_DIR
#error "GAMBERI_MODULE_DIR must be defined: the build passes in where the modules are installed"
#endif

namespace app {
namespace {

static_assert(GAMBERI_MODULE_DIR[0] == '/', "the modules' install directory must be absolute");

// Opened without waiting: what stands in a module's place may be a FIFO, whose opening
// would wait for a writer for ever, before it can be found to be no file.
console::posix::OwnedFd open_file(const std::string& path) {
  return console::posix::OwnedFd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

std::string dlopen_error() {
  const char* error = dlerror();
  return error != nullptr ? error : "unknown error";
}

}  // namespace

std::vector<std::string> module_directories() {
  const std::string& executable = own_executable();
  if (executable.empty()) return {GAMBERI_MODULE_DIR};
  const std::string dir = executable.substr(0, executable.rfind('/'));
  return {dir + "/" GAMBERI_MODULE_DIR_FROM_BINDIR, dir.empty() ? "/" : dir};
}

console::Opened load_backend(const Module& module, int in_fd, int out_fd,
                             const std::string& title) {
  for (const std::string& dir : module_directories()) {
    const std::string path = dir + (dir.back() == '/' ? "" : "/") + std::string(module.file);
    const console::posix::OwnedFd file = open_file(path);
    if (file.fd() < 0) {
      if (errno == ENOENT || errno == ENOTDIR) continue;
      return console::Opened::failed("cannot open " + path + ": " + std::strerror(errno));
    }
    // The first file found is the one installed with the program: when it cannot be
    // loaded, no other is taken in its place.
    struct stat st {};
    if (fstat(file.fd(), &st) != 0) {
      return console::Opened::failed(path +
                                     " is damaged: it cannot be read: " + std::strerror(errno));
    }
    if (const std::string fault = module_file_fault(file.fd(), st); !fault.empty()) {
      return console::Opened::failed(path + " is damaged: " + fault);
    }
    if (const std::string fault = module_owner_fault(st, own_executable()); !fault.empty()) {
      return console::Opened::failed(path + " is not loaded: " + fault);
    }
    // Lazy for the libraries a module brings that allow it (the window's toolkit, whose
    // calls a game mostly never makes); the module's own are bound as it loads.
    void* loaded = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (loaded == nullptr) return console::Opened::failed("cannot load " + dlopen_error());
    auto* open_backend =
        reinterpret_cast<gamberi_open_backend_fn*>(dlsym(loaded, console::module::kEntryPoint));
    if (open_backend == nullptr) return console::Opened::failed(path + " has no back end");

    const gamberi_open_request request{console::module::kAbiVersion, in_fd, out_fd, title.c_str()};
    gamberi_opened opened{};
    char why[256] = "";
    if (open_backend(&request, &opened, why, sizeof why) == 0) {
      return console::Opened::failed(why);
    }
    return {console::module::take_over(opened), {}};
  }
  return console::Opened::failed(std::string(module.what) + " is not installed");
}

}  // namespace app
