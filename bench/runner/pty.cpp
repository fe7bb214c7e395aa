/*
 * Drives a program through the master side of a pseudo-terminal. The constructor prepares the
 * terminal and starts the program; after that, output is read only in read_some(), which appends
 * to seen_ and which the other reading methods call in loops. send() notes how often the program
 * has slept, and settle() compares against that count to tell a finished reaction from one not yet
 * begun. finish() reaps the program, which leaves the destructor only the master to close.
 */
#include "pty.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "process_facts.hpp"

namespace bench {
namespace {

// Generous: a program under valgrind is slow; the deadline only keeps a broken run
// from hanging.
constexpr auto kDeadline = std::chrono::seconds(60);

}  // namespace

PtyProcess::PtyProcess(const std::vector<std::string>& argv, bool raw) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) fail_system("posix_openpt");
  const char* slave = ptsname(master_);
  if (slave == nullptr) fail_system("ptsname");
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  // Size and modes are set before the program starts, so it finds them in place at its first look.
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) fail_system("TIOCSWINSZ");
  if (raw) {
    termios modes{};
    if (tcgetattr(master_, &modes) != 0) fail_system("tcgetattr");
    cfmakeraw(&modes);
    if (tcsetattr(master_, TCSANOW, &modes) != 0) fail_system("tcsetattr");
  }
  // Without this, the loop in read_some() would block once it had drained the terminal, and a full
  // input queue would block send().
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  started_ = Clock::now();
  // Standard error goes to /dev/null, so seen_ holds nothing written there.
  pid_ = spawn(argv, {-1, -1, dev_null(), slave});
}

PtyProcess::~PtyProcess() {
  if (!reaped_) {
    kill(pid_, SIGKILL);
    reap(pid_);
  }
  close(master_);
}

// True means only that the terminal is still open: a timeout or an interrupted poll also returns
// true, with nothing added.
bool PtyProcess::read_some(int timeout_ms) {
  if (closed_) return false;
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return true;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      seen_.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    // EIO: nobody holds the terminal any more.
    closed_ = true;
    return false;
  }
}

bool PtyProcess::read_to(std::size_t size) {
  const Clock::time_point until = Clock::now() + kDeadline;
  while (seen_.size() < size) {
    if (!read_some(100) || Clock::now() > until) return false;
  }
  return true;
}

bool PtyProcess::read_more() { return read_to(seen_.size() + 1); }

void PtyProcess::read_until_quiet(int quiet_ms) {
  // Starting one above the real size forces a first pass. With 100 bytes seen, `before` goes from
  // 101 to 100; if 40 more come, 140 differs from 100 and it waits again.
  for (std::size_t before = seen_.size() + 1; before != seen_.size();) {
    before = seen_.size();
    if (!read_some(quiet_ms)) return;
  }
}

Clock::time_point PtyProcess::send(std::string_view keys) {
  sleeps_before_ = process_facts::sleeps(pid_);
  const Clock::time_point sent = Clock::now();
  while (!keys.empty()) {
    const ssize_t n = write(master_, keys.data(), keys.size());
    if (n > 0) {
      keys.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      fail_system("typing on the terminal");
    } else {
      // The terminal takes no more for now. Reading meanwhile lets a program blocked on its own
      // output go on and consume its input.
      read_some(1);
    }
  }
  return sent;
}

bool PtyProcess::settle() {
  const Clock::time_point until = Clock::now() + kDeadline;
  while (Clock::now() < until) {
    if (!read_some(1) || process_facts::ended(pid_)) return false;
    // Asleep again since it was woken: one that has not been woken yet still shows the
    // sleep it was in before.
    if (!process_facts::waits_for_input(pid_) || process_facts::sleeps(pid_) <= sleeps_before_) {
      continue;
    }
    // What it wrote may still be on its way through the terminal.
    const long sleeps = process_facts::sleeps(pid_);
    read_until_quiet(20);
    // An unchanged count shows that it did not wake during the quiet spell; otherwise the loop
    // starts over.
    if (process_facts::waits_for_input(pid_) && process_facts::sleeps(pid_) == sleeps) {
      sleeps_before_ = sleeps;
      return true;
    }
  }
  return false;
}

void PtyProcess::wait_until_waiting() {
  const Clock::time_point until = Clock::now() + kDeadline;
  while (!process_facts::waits_for_input(pid_)) {
    if (process_facts::ended(pid_) || Clock::now() > until) {
      fail("the program on the terminal does not wait for input");
    }
  }
}

Exit PtyProcess::finish() {
  const Clock::time_point until = Clock::now() + kDeadline;
  while (read_some(100)) {
    if (Clock::now() > until) fail("the program on the terminal does not end");
  }
  // Set before the pid is given up, so that the destructor never kills or waits for it a second
  // time.
  reaped_ = true;
  return reap(pid_);
}

}  // namespace bench
