/*
 * Runs a program in a child process and returns what it wrote and how it ended. The child gets a
 * clean signal state, a session of its own, and pipes or a pseudo-terminal as its streams; if
 * asked, it also changes what the file system shows it, in a private mount namespace, before the
 * exec. The parent meanwhile loops over both streams, and can send bursts of signals or hang up
 * the terminal once a given text has appeared. Those mounts need privileges, so can_contain()
 * tells beforehand whether they can work.
 */
#include "contained_game.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "signal_storm.hpp"

namespace contained_game {
namespace {

// Called between fork and exec. _exit leaves out the exit handlers and the stdio buffers copied
// from the test, which would otherwise run or be written twice.
[[noreturn]] void fail_in_child(const char* what) {
  const std::string line = std::string("contained_game: ") + what + ": " + strerror(errno) + "\n";
  [[maybe_unused]] ssize_t n = write(STDERR_FILENO, line.data(), line.size());
  _exit(126);
}

void contain(const Start& s) {
  if (unshare(CLONE_NEWNS) != 0) fail_in_child("unshare");
  // Nothing mounted here reaches the test's own namespace.
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail_in_child("mount /");
  // The binds come before the emptied directories, so a source that lies inside one of them can
  // still be found.
  for (const auto& [from, over] : s.bound) {
    if (mount(from.c_str(), over.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      fail_in_child(("bind " + over).c_str());
    }
  }
  for (const std::string& dir : s.emptied) {
    if (mount("none", dir.c_str(), "tmpfs", 0, nullptr) != 0) fail_in_child(dir.c_str());
  }
  // With /proc empty, a program cannot learn its own path from /proc/self/exe.
  if (s.hide_proc && mount("none", "/proc", "tmpfs", 0, nullptr) != 0) fail_in_child("/proc");
}

void start_child(const Start& s, int out_fd, int err_fd, int terminal_fd) {
  // Blocked and ignored signals are inherited through exec, so both are reset here; otherwise the
  // result would depend on how the test was started.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  // Makes the child the leader of a session and of a process group numbered by its pid. TIOCSCTTY
  // below needs the first, and run()'s kill(-pid) the second.
  setsid();
  if (terminal_fd >= 0) {
    ioctl(terminal_fd, TIOCSCTTY, 0);
    dup2(terminal_fd, STDIN_FILENO);
    dup2(terminal_fd, STDOUT_FILENO);
  } else {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    dup2(out_fd, STDOUT_FILENO);
  }
  // Standard error is a pipe even on a terminal, and it is in place before contain(), so a failed
  // mount is reported in the text run() collects.
  dup2(err_fd, STDERR_FILENO);
  if (s.hide_proc || !s.emptied.empty() || !s.bound.empty()) contain(s);
  if (chdir(s.cwd.c_str()) != 0) fail_in_child("chdir");

  std::vector<char*> argv{const_cast<char*>(s.program.c_str())};
  for (const std::string& a : s.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : s.env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  if (s.by_descriptor) {
    const int exe = open(s.program.c_str(), O_RDONLY | O_CLOEXEC);
    if (exe < 0) fail_in_child("open");
    // Runs the file already open, with an empty path, instead of looking it up by name.
    syscall(SYS_execveat, exe, "", argv.data(), envp.data(), AT_EMPTY_PATH);
  } else {
    execve(s.program.c_str(), argv.data(), envp.data());
  }
  fail_in_child("exec");
}

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool can_contain() {
  if (geteuid() != 0) return false;
  const pid_t pid = fork();
  // Being root may not be enough inside a container, so the call is tried, in a child so that the
  // test keeps its own namespace.
  if (pid == 0) _exit(unshare(CLONE_NEWNS) == 0 ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Ran run(const Start& s, int deadline_s) {
  int out[2] = {-1, -1};
  int err[2];
  int terminal = -1;
  int master = -1;
  if (s.on_terminal) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::abort();
    terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    winsize size{25, 80, 0, 0};
    ioctl(terminal, TIOCSWINSZ, &size);
  } else if (pipe2(out, O_CLOEXEC) != 0) {
    std::abort();
  }
  if (pipe2(err, O_CLOEXEC) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) start_child(s, out[1], err[1], terminal);
  if (pid < 0) std::abort();
  // The parent has to let go of its copies of the child's ends, or the streams would not reach
  // their end when the child exits.
  if (terminal >= 0) close(terminal);
  if (out[1] >= 0) close(out[1]);
  close(err[1]);

  Ran ran;
  int fds[2] = {s.on_terminal ? master : out[0], err[0]};
  std::string* texts[2] = {&ran.out, &ran.err};
  bool reaped = false;
  bool storming = false;
  const double deadline = now() + deadline_s;
  // The exit alone does not end the loop: output may still be waiting, or a process the program
  // started may hold a stream open.
  while (!reaped || fds[0] >= 0 || fds[1] >= 0) {
    // Once begun, a storm lasts until the child is reaped; after that the pid could belong to
    // another process.
    storming = storming || (s.storm != 0 && ran.out.find(s.storm_after) != std::string::npos);
    if (storming && !reaped) signal_storm::burst(pid, s.storm);
    if (!reaped) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        reaped = true;
        if (WIFEXITED(status)) ran.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) ran.signal = WTERMSIG(status);
        // What is left on a terminal nobody holds any more is read below, then it goes.
      }
    }
    if (now() > deadline) {
      ran.hung = true;
      // The whole session it began, so that nothing it started runs on.
      kill(-pid, SIGKILL);
      if (!reaped) waitpid(pid, nullptr, 0);
      break;
    }
    pollfd p[2];
    nfds_t n = 0;
    for (int fd : fds) {
      if (fd >= 0) p[n++] = {fd, POLLIN, 0};
    }
    // A storm goes on without a pause.
    poll(p, n, storming ? 0 : 20);
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0) continue;
      // Asked again for each stream because p skips closed ones: with fds[0] closed, p[0] stands
      // for fds[1].
      pollfd one{fds[i], POLLIN, 0};
      if (poll(&one, 1, 0) <= 0) continue;
      char buf[4096];
      const ssize_t got = read(fds[i], buf, sizeof buf);
      if (got > 0) {
        texts[i]->append(buf, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        // A terminal whose last holder has gone reads as EIO.
        close(fds[i]);
        fds[i] = -1;
      }
    }
    // Closing the master hangs up the terminal, and the kernel sends SIGHUP to the session's
    // leader.
    if (s.on_terminal && fds[0] >= 0 && !s.hang_up_after.empty() &&
        ran.out.find(s.hang_up_after) != std::string::npos) {
      close(fds[0]);
      fds[0] = -1;
    }
  }
  // After the deadline's break, streams may still be open here.
  for (int fd : fds) {
    if (fd >= 0) close(fd);
  }
  return ran;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

}  // namespace contained_game
