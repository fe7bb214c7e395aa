/*
 * Claims a display number through its lock file, then binds the abstract socket that an X client
 * would connect to. How far the socket goes depends on the kind: bound but not listening,
 * listening with no one to accept, or served by a thread that sends a refusal or its first bytes.
 */
#include "fake_x_display.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace window_test {

FakeXDisplay::FakeXDisplay(Kind kind) {
  for (int n = 999; n >= 900 && display_.empty(); --n) {
    const std::string number = std::to_string(n);
    const std::string socket_file = "/tmp/.X11-unix/X" + number;
    struct stat s {};
    // A socket file means that the number is taken, even if no lock file is there.
    if (::stat(socket_file.c_str(), &s) == 0) continue;
    const std::string lock = "/tmp/.X" + number + "-lock";
    // O_EXCL makes the claim atomic: of two processes that try the same number, one gets the file
    // and the other moves on.
    const int lock_fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    if (lock_fd < 0) continue;
    const std::string pid = std::to_string(getpid()) + "\n";
    [[maybe_unused]] const ssize_t written = ::write(lock_fd, pid.data(), pid.size());
    ::close(lock_fd);
    // The abstract socket, which the X library tries first.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The name starts after a zero byte, which marks it as abstract, and has no terminator, so the
    // length must be exact: for X999 it is 2 + 1 + 19 = 22 on Linux.
    std::memcpy(address.sun_path + 1, socket_file.data(), socket_file.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + socket_file.size());
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        (kind != Kind::refuses && ::listen(fd, 16) != 0)) {
      if (fd >= 0) ::close(fd);
      ::unlink(lock.c_str());
      continue;
    }
    socket_ = fd;
    lock_ = lock;
    display_ = ":" + number;
  }
  if (display_.empty()) throw std::runtime_error("no free display number for a fake X display");
  // The other kinds need no thread: without listen() the kernel refuses connections, and with it
  // the kernel completes them unaccepted.
  if (kind == Kind::stops_halfway || kind == Kind::answers_once) {
    thread_ = std::thread([this, kind] { answer(kind); });
  }
}

FakeXDisplay::~FakeXDisplay() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  ::close(socket_);
  ::unlink(lock_.c_str());
}

// Takes every connection and keeps it open until the end; the first gets a refusal
// whole, or the start of one.
void FakeXDisplay::answer(Kind kind) {
  std::vector<int> taken;
  // A refusal: status 0, a reason of 4 bytes, protocol 11.0, one unit of 4 bytes more.
  const unsigned char refusal[12] = {0, 4, 11, 0, 0, 0, 1, 0, 'n', 'o', 'p', 'e'};
  while (!stop_) {
    pollfd p{socket_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    if (taken.empty()) {
      // The first 8 bytes are the fixed header, which announces a reason that then never comes.
      const std::size_t n = kind == Kind::answers_once ? sizeof refusal : 8;
      [[maybe_unused]] const ssize_t sent = ::send(fd, refusal, n, MSG_NOSIGNAL);
    }
    // Closing it now would show the client an end of file instead of silence.
    taken.push_back(fd);
  }
  for (const int fd : taken) ::close(fd);
}

}  // namespace window_test
