#include "weston.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "../run_command.hpp"

namespace window_test {
namespace {

// No panel, a plain desktop and no animations, so that what a test reads is the
// client's own drawing from the first frame; no key repeat, which the client would make
// itself from its own clock for a key whose release it had not read yet.
std::string config() {
  char colour[16];
  std::snprintf(colour, sizeof colour, "0xff%06x", Weston::kDesktopColour);
  return std::string("[core]\n") +
         "idle-time=0\n"
         "[shell]\n"
         "panel-position=none\n"
         "background-color=" +
         colour +
         "\n"
         "animation=none\n"
         "startup-animation=none\n"
         "close-animation=none\n"
         "focus-animation=none\n"
         "[keyboard]\n"
         "repeat-rate=0\n";
}

// A keyboard layout of the test's own, "us" and `keys`, where weston's keyboard library
// looks first (XDG_CONFIG_HOME/xkb), named on the X server's root window as the layout
// that weston is to build.
void give_layout(const XServer& server, const std::filesystem::path& config_home,
                 const std::vector<MappedKey>& keys) {
  namespace fs = std::filesystem;
  fs::create_directories(config_home / "xkb" / "symbols");
  std::ofstream symbols(config_home / "xkb" / "symbols" / "gamberitest");
  symbols << "default xkb_symbols \"basic\" {\n  include \"us\"\n";
  for (const MappedKey& k : keys)
    symbols << "  key <I" << k.code << "> { [ " << k.symbol << " ] };\n";
  symbols << "};\n";
  Display* d = XOpenDisplay(server.display().c_str());
  if (d == nullptr) throw std::runtime_error("cannot connect to " + server.display());
  const char names[] = "evdev\0pc105\0gamberitest\0\0";
  XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, "_XKB_RULES_NAMES", False), XA_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(names), sizeof names - 1);
  XSync(d, False);
  XCloseDisplay(d);
}

}  // namespace

Weston::Weston(const XServer& server, const Options& options) {
  namespace fs = std::filesystem;
  if (!options.keys.empty()) give_layout(server, runtime_.path() / "config", options.keys);
  const fs::path config_file = runtime_.path() / "weston.ini";
  std::ofstream(config_file) << config();
  std::vector<std::string> argv = {
      "weston",
      options.backend == Backend::nested ? "--backend=x11-backend.so"
                                         : "--backend=headless-backend.so",
      "--socket=" + socket_,
      "--shell=" + options.shell,
      "--config=" + config_file.string(),
      "--log=" + (runtime_.path() / "weston.log").string(),
      "--width=" + std::to_string(options.width),
      "--height=" + std::to_string(options.height),
  };
  if (options.backend == Backend::nested) argv.push_back("--use-pixman");
  std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime_.path().string(),
                                  "XDG_CONFIG_HOME=" + (runtime_.path() / "config").string(),
                                  "DISPLAY=" + server.display(), "PATH=/usr/bin:/bin"};
  pid_ = testing_console::start_quietly(argv, env);
  if (pid_ < 0) throw std::runtime_error("fork");
  // Weston names its socket once its back end and shell are up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(runtime_.path() / socket_)) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("weston did not start (is the weston package installed?): " + log());
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill();
      throw std::runtime_error("weston did not start within 20 s: " + log());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

Weston::~Weston() {
  if (pid_ > 0) {
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::vector<std::string> Weston::environment() const {
  return {"WAYLAND_DISPLAY=" + socket_, "XDG_RUNTIME_DIR=" + runtime_.path().string()};
}

void Weston::stop() {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void Weston::resume() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

void Weston::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string Weston::log() const { return runtime_.read("weston.log"); }

}  // namespace window_test
