/*
 * Runs Xvfb as a child process for as long as the object lives. The constructor forks, reads the
 * display number from a pipe and, if resources are given, stores them on the root window over a
 * short connection of its own; -noreset keeps them once that closes. The other methods act on the
 * child by signals, and a pid_ of -1 means there is none left to signal.
 */
#include "x_server.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace window_test {

XServer::XServer(int width, int height, const std::string& resources, int depth) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const std::string screen =
      std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    // A test that dies on the way (an X error ends a test client's process) takes its
    // server with it, rather than leave it waiting for good.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // -displayfd: the server takes the first free display number and writes it here.
    const int fd = dup(fds[1]);
    const std::string fd_text = std::to_string(fd);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    setsid();
    execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-nolisten", "tcp", "-noreset", "-screen",
           "0", screen.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's copy closed, a child that dies early ends the read at once instead of after
  // the 20 seconds of the poll.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    kill();
    throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
  }
  display_ = ":" + number;
  if (!resources.empty()) {
    Display* d = XOpenDisplay(display_.c_str());
    if (d == nullptr) throw std::runtime_error("cannot connect to " + display_);
    XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(d, False);
    XCloseDisplay(d);
  }
}

XServer::~XServer() {
  // SIGCONT goes first: a stopped process would not act on SIGTERM, and waitpid would hang.
  if (pid_ > 0) {
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

void XServer::stop() {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void XServer::resume() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

void XServer::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  // The process is reaped and its number may be reused, so the destructor must not signal it.
  pid_ = -1;
}

}  // namespace window_test
