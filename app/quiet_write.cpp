#include "quiet_write.hpp"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace app {
namespace {

constexpr int kQuieted[] = {SIGPIPE, SIGXFSZ};

// The two signals held back for as long as this lives. One that a failed write raised
// meanwhile is taken away before they are let through again; one that was already
// waiting is left as it was.
class QuietSignals {
 public:
  QuietSignals() {
    sigset_t quiet;
    sigemptyset(&quiet);
    for (int sig : kQuieted) sigaddset(&quiet, sig);
    sigprocmask(SIG_BLOCK, &quiet, &before_);
    sigpending(&pending_before_);
  }
  ~QuietSignals() {
    sigset_t pending;
    sigpending(&pending);
    for (int sig : kQuieted) {
      if (!sigismember(&pending, sig) || sigismember(&pending_before_, sig)) continue;
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, sig);
      const timespec now{};
      sigtimedwait(&one, nullptr, &now);
    }
    sigprocmask(SIG_SETMASK, &before_, nullptr);
  }
  QuietSignals(const QuietSignals&) = delete;
  QuietSignals& operator=(const QuietSignals&) = delete;

 private:
  sigset_t before_;
  sigset_t pending_before_;
};

}  // namespace

bool write_quietly(int fd, std::string_view bytes) {
  const QuietSignals quiet;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace app
