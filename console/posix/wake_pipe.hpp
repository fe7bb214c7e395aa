#pragma once

// A pipe that signal handlers write a byte to, so that a wait that watches its read end
// wakes up even for a signal that came just before the wait began. One at a time per
// back end: the handlers write to the one that lives.
namespace console::posix {

class WakePipe {
 public:
  WakePipe();
  ~WakePipe();
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;

  bool ok() const { return read_fd_ >= 0; }
  // Why it could not be made (errno), 0 where it was.
  int error() const { return error_; }
  // Readable once a handler has woken it.
  int read_fd() const { return read_fd_; }
  void drain() const;

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
  int error_ = 0;
};

// Wakes the pipe that lives, if any; safe in a signal handler, errno left as it was.
void wake_from_handler();

}  // namespace console::posix
