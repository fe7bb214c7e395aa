#pragma once

#include <unistd.h>

#include <utility>

namespace console::posix {

// A file descriptor closed when this goes, on every way out of the code that opened it.
class OwnedFd {
 public:
  explicit OwnedFd(int fd) : fd_(fd) {}
  ~OwnedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;

  int fd() const { return fd_; }
  // Hands it to whatever closes it from now on.
  int release() { return std::exchange(fd_, -1); }
  // Closes it now.
  void close() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_;
};

}  // namespace console::posix
