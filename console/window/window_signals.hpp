#pragma once

#include <signal.h>

#include <array>

// The signals that reach the window's game: SIGHUP and SIGTERM end it, SIGINT breaks it
// off, as on the terminal. The handlers only record the signal and write a byte to a
// pipe, which the event wait watches beside the display, so that a signal that comes
// just before the wait still wakes it. Everything is put back as it was found.
namespace console::window {

class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  bool ok() const { return read_fd_ >= 0; }
  // Readable once a signal has come.
  int fd() const { return read_fd_; }
  void drain() const;

  bool ended() const;     // SIGHUP or SIGTERM came
  bool take_interrupt();  // SIGINT came, once
  void forget_interrupt();

 private:
  static constexpr std::array<int, 3> kSignals = {SIGHUP, SIGTERM, SIGINT};

  int read_fd_ = -1;
  int write_fd_ = -1;
  std::array<struct sigaction, kSignals.size()> saved_{};
  std::array<bool, kSignals.size()> replaced_{};
};

}  // namespace console::window
