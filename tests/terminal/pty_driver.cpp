#include "pty_driver.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "process_facts.hpp"

extern char** environ;

namespace pty_driver {
namespace {

using namespace std::chrono_literals;

// Generous, as in the tmux driver: it only keeps a broken test from hanging.
constexpr auto kDeadline = 20s;

std::chrono::steady_clock::time_point deadline() {
  return std::chrono::steady_clock::now() + kDeadline;
}

bool passed(std::chrono::steady_clock::time_point when) {
  return std::chrono::steady_clock::now() >= when;
}

void set_size(int fd, int cols, int rows) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  if (ioctl(fd, TIOCSWINSZ, &ws) != 0) throw std::runtime_error("TIOCSWINSZ failed");
}

// The caller's environment without anything that tells a program about a terminal or
// a locale, then the terminal's and the locale's names and `extra`.
std::vector<std::string> environment(const std::string& term,
                                     const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view var(*e);
    if (var.starts_with("TERM=") || var.starts_with("LANG=") || var.starts_with("LC_") ||
        var.starts_with("LINES=") || var.starts_with("COLUMNS=") || var.starts_with("TMUX") ||
        var.starts_with("TERMINFO")) {
      continue;
    }
    env.emplace_back(var);
  }
  env.emplace_back("TERM=" + term);
  env.emplace_back("LANG=C.UTF-8");
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

}  // namespace

PtyProgram::PtyProgram(const std::string& path, const PtyOptions& options) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error("cannot open a pseudo-terminal");
  }
  const char* slave_name = ptsname(master_);
  if (slave_name == nullptr) throw std::runtime_error("ptsname failed");
  slave_ = slave_name;
  set_size(master_, options.cols, options.rows);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  // Everything the child needs is made before fork: after it, only calls that are safe
  // in a child of a process that may have threads.
  std::vector<std::string> env = environment(options.term, options.environment);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = path;
  char* argv[] = {exe.data(), nullptr};
  const bool controlling = options.controlling_terminal;
  const int open_flags =
      O_RDWR | (controlling ? 0 : O_NOCTTY) | (options.nonblocking ? O_NONBLOCK : 0);
  const std::string slave = slave_;
  const rlimit no_core{0, 0};
  const rlimit descriptors{static_cast<rlim_t>(options.descriptors),
                           static_cast<rlim_t>(options.descriptors)};

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    setsid();
    const int fd = open(slave.c_str(), open_flags);
    if (fd < 0) _exit(126);
    if (controlling && ioctl(fd, TIOCSCTTY, 0) != 0) _exit(126);
    // Signals as a fresh program finds them, whatever the test runner had.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) {
      if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
    }
    setrlimit(RLIMIT_CORE, &no_core);
    if (descriptors.rlim_cur > 0) setrlimit(RLIMIT_NOFILE, &descriptors);
    dup2(fd, STDIN_FILENO);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    // No descriptor of the test's beyond the terminal: the program counts its own.
    close_range(STDERR_FILENO + 1, ~0U, 0);
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
}

PtyProgram::~PtyProgram() {
  if (!reaped_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) close(master_);
}

bool PtyProgram::read_some(int timeout_ms) {
  if (master_ < 0) return false;
  pollfd fd{master_, POLLIN, 0};
  const int ready = poll(&fd, 1, timeout_ms);
  if (ready <= 0) return ready == 0 || errno == EINTR;
  bool got_any = false;
  for (;;) {
    char buf[65536];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      output_.append(buf, static_cast<std::size_t>(n));
      got_any = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    // EIO: no process holds the terminal's slave side any more.
    return got_any;
  }
}

bool PtyProgram::read_until(const std::function<bool(const std::string&)>& done) {
  const auto until = deadline();
  for (;;) {
    if (done(output_)) return true;
    if (passed(until)) return false;
    if (!read_some(10)) return done(output_);
  }
}

bool PtyProgram::read_until_contains(std::string_view needle, std::size_t from) {
  return read_until([&](const std::string& out) {
    return out.size() >= from && out.find(needle, from) != std::string::npos;
  });
}

void PtyProgram::type(std::string_view bytes) {
  sleeps_before_ = process_facts::sleeps(pid_);
  const auto until = deadline();
  while (!bytes.empty()) {
    if (passed(until)) throw std::runtime_error("the terminal takes no more input");
    pollfd fd{master_, POLLIN | POLLOUT, 0};
    if (poll(&fd, 1, 10) < 0 && errno != EINTR) throw std::runtime_error("poll failed");
    if (fd.revents & POLLIN) read_some(0);
    if (fd.revents & POLLOUT) {
      // The line discipline takes a few kilobytes at a time.
      const ssize_t n = write(master_, bytes.data(), std::min<std::size_t>(bytes.size(), 1024));
      if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
      if (n < 0 && errno != EAGAIN && errno != EINTR) throw std::runtime_error("write failed");
    }
    if (fd.revents & (POLLHUP | POLLERR)) throw std::runtime_error("the program has gone");
  }
}

void PtyProgram::resize(int cols, int rows) {
  sleeps_before_ = process_facts::sleeps(pid_);
  set_size(master_, cols, rows);
}

void PtyProgram::type_unread(std::string_view bytes) {
  sleeps_before_ = process_facts::sleeps(pid_);
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtyProgram::stop_output(bool stopped) {
  const int fd = open(slave_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + slave_);
  const int rc = tcflow(fd, stopped ? TCOOFF : TCOON);
  close(fd);
  if (rc != 0) throw std::runtime_error("tcflow failed");
}

termios PtyProgram::modes() const {
  termios t{};
  const int fd = open(slave_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + slave_);
  const int rc = tcgetattr(fd, &t);
  close(fd);
  if (rc != 0) throw std::runtime_error("tcgetattr failed");
  return t;
}

bool PtyProgram::settle() {
  const auto until = deadline();
  for (;;) {
    // Asleep again since it was woken: a program that had not yet been woken would
    // show the sleep it was in before.
    if (process_facts::waits_for_input(pid_) && process_facts::sleeps(pid_) > sleeps_before_) {
      return true;
    }
    if (process_facts::ended(pid_) || passed(until)) return false;
    read_some(1);
  }
}

void PtyProgram::hang_up() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

std::optional<Ended> PtyProgram::wait() {
  const auto until = deadline();
  for (;;) {
    int status = 0;
    rusage usage{};
    const pid_t rc = wait4(pid_, &status, WNOHANG, &usage);
    if (rc == pid_) {
      reaped_ = true;
      // What it wrote last may still be on its way: read up to the terminal's end,
      // which a read reports once it has handed over all there was.
      while (master_ >= 0) {
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0 || !read_some(0)) break;
      }
      const long hz = sysconf(_SC_CLK_TCK);
      const auto ticks = [hz](const timeval& tv) {
        return tv.tv_sec * hz + tv.tv_usec * hz / 1000000;
      };
      return Ended{status, ticks(usage.ru_utime) + ticks(usage.ru_stime)};
    }
    if (rc < 0 && errno != EINTR) throw std::runtime_error("wait4 failed");
    if (passed(until)) return std::nullopt;
    if (!read_some(10)) std::this_thread::sleep_for(10ms);
  }
}

}  // namespace pty_driver
