#include "stream_scene.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "process_facts.hpp"
#include "run_command.hpp"
#include "signal_storm.hpp"
#include "stream_scene_ends.hpp"

namespace stream_scene {
namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Whether the process is in an interruptible sleep, as /proc shows it.
bool sleeping(pid_t pid) {
  const auto s = process_facts::stat(pid);
  return s && s->state == 'S';
}

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// What is left of the feed, one piece at a time; `more` adds a piece at the end.
class Feeder {
 public:
  explicit Feeder(const Feed& feed) : feed_(feed) { advance(); }
  bool done() const { return piece_.empty(); }
  std::string_view next() const { return piece_; }
  void consumed(std::size_t n) {
    piece_.remove_prefix(n);
    advance();
  }
  void more(std::string_view extra) {
    extra_ = extra;
    advance();
  }

 private:
  void advance() {
    while (piece_.empty()) {
      if (stage_ == 0) {
        piece_ = feed_.head;
        stage_ = 1;
      } else if (stage_ == 1 && repeats_ < feed_.repeat && !feed_.chunk.empty()) {
        ++repeats_;
        piece_ = feed_.chunk;
      } else if (stage_ == 1) {
        piece_ = feed_.tail;
        stage_ = 2;
      } else if (!extra_.empty()) {
        piece_ = extra_;
        extra_ = {};
      } else {
        break;
      }
    }
  }

  const Feed& feed_;
  std::string_view piece_;
  std::string_view extra_;
  int stage_ = 0;  // 0: nothing taken yet; 1: the head and the chunks; 2: the tail taken
  std::size_t repeats_ = 0;
};

}  // namespace

Outcome run(const Scene& scene) {
  signal(SIGPIPE, SIG_IGN);  // the program may close its input before it is all fed
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  const int program_in = program_input(scene.in, in);
  const int program_out = program_output(scene.out, out);
  if (scene.out == Out::closed_pipe) close(out[0]), out[0] = -1;
  if (scene.left_nonblocking) {
    for (int fd : {program_in, program_out}) {
      if (fd >= 0) set_nonblocking(fd);
    }
  }
  const pid_t writer =
      scene.in == In::endless_pipe ? start_endless_writer(in[1], scene.feed.chunk) : -1;
  if (scene.in == In::endless_pipe) close(in[1]), in[1] = -1;

  // The environment less the display: with no terminal and a display, the program would
  // open its window rather than play on the streams under test.
  std::vector<std::string> vars = testing_console::environment_without_display();
  std::vector<char*> env;
  for (std::string& v : vars) env.push_back(v.data());
  env.push_back(nullptr);
  const double started = now();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, SIG_DFL);
    for (int sig : scene.ignored) signal(sig, SIG_IGN);
    if (scene.out == Out::file_over_limit) {
      const rlimit limit{4096, 4096};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    give(program_in, STDIN_FILENO);
    give(program_out, STDOUT_FILENO);
    char* const argv[] = {const_cast<char*>(GAMBERI_EXE), nullptr};
    execve(GAMBERI_EXE, argv, env.data());
    _exit(127);
  }
  if (pid < 0) std::abort();
  if (program_in >= 0) close(program_in);
  if (program_out >= 0) close(program_out);
  int feed_fd = in[1];
  int read_fd = out[0];
  if (feed_fd >= 0) set_nonblocking(feed_fd);
  if (read_fd >= 0) set_nonblocking(read_fd);
  const bool drain = scene.out == Out::pipe;
  const bool closes_feed = scene.in == In::pipe;

  Outcome o;
  Feeder feeder(scene.feed);
  bool reaped = false;
  bool signalled = scene.signal == 0;
  double signalled_at = 0;
  bool fed_more = false;
  int last_queued = -1;
  int still = 0;  // checks in a row with the output not moving and the program asleep
  double deadline = now() + kDeadlineSeconds;
  for (;;) {
    int wstatus = 0;
    rusage usage{};
    if (!reaped && wait4(pid, &wstatus, WNOHANG, &usage) == pid) {
      reaped = true;
      o.exited = WIFEXITED(wstatus);
      o.status = o.exited ? WEXITSTATUS(wstatus) : -1;
      o.killed_by = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
      o.max_rss_kib = usage.ru_maxrss;
      if (feed_fd >= 0) close(feed_fd), feed_fd = -1;
      if (!drain && read_fd >= 0) close(read_fd), read_fd = -1;
    }
    if (reaped && read_fd < 0) break;
    if (now() > deadline) {
      o.hung = true;
      kill(pid, SIGKILL);
      if (!reaped) waitpid(pid, &wstatus, 0);
      break;
    }
    if (feed_fd >= 0 && feeder.done() && closes_feed &&
        (scene.fed_after_signal.empty() || fed_more)) {
      close(feed_fd), feed_fd = -1;
    }

    // Never once reaped: the number may already belong to another process.
    if (!signalled && !reaped) {
      bool ready = false;
      switch (scene.when) {
        case When::printed:
          // Printed, and asleep: it waits for what comes next.
          ready = o.printed(scene.after) && sleeping(pid);
          break;
        case When::output_stalled:
          if (read_fd >= 0) {
            int queued = 0;
            ioctl(read_fd, FIONREAD, &queued);
            // A pipe stalls once full; a terminal holds back what its other side
            // has not taken, and shows only a little of it here.
            const int least = scene.out == Out::pipe_never_read ? 32 * 1024 : 1;
            still = queued >= least && queued == last_queued && sleeping(pid) ? still + 1 : 0;
            ready = still >= 5;
            last_queued = queued;
          }
          break;
        case When::running_for:
          ready = now() - started >= scene.after_ms / 1000.0;
          break;
      }
      if (ready) {
        o.signal_sent = kill(pid, scene.signal) == 0;
        signalled = true;
        signalled_at = now();
        deadline = std::min(deadline, signalled_at + kSignalDeadlineSeconds);
      }
    }
    if (scene.storm && o.signal_sent && !reaped) signal_storm::burst(pid, scene.signal);
    // A moment after the signal, so that it meets a program that waits.
    if (o.signal_sent && !fed_more && now() > signalled_at + 0.1) {
      feeder.more(scene.fed_after_signal);
      fed_more = true;
    }

    pollfd fds[2];
    nfds_t n = 0;
    if (feed_fd >= 0 && !feeder.done()) fds[n++] = {feed_fd, POLLOUT, 0};
    if (read_fd >= 0 && drain) fds[n++] = {read_fd, POLLIN, 0};
    // A storm goes on without a pause.
    poll(fds, n, scene.storm && o.signal_sent ? 0 : 10);
    if (feed_fd >= 0 && !feeder.done()) {
      std::string_view piece = feeder.next();
      ssize_t w = write(feed_fd, piece.data(), std::min<std::size_t>(piece.size(), 65536));
      if (w > 0) {
        feeder.consumed(static_cast<std::size_t>(w));
      } else if (w < 0 && errno == EPIPE) {
        close(feed_fd), feed_fd = -1;  // the program has stopped reading for good
      }
    }
    if (read_fd >= 0 && drain) {
      char buf[65536];
      ssize_t r = read(read_fd, buf, sizeof buf);
      if (r > 0) {
        o.out_bytes += static_cast<std::size_t>(r);
        std::string_view got(buf, static_cast<std::size_t>(r));
        if (o.out_head.size() < 65536) o.out_head.append(got.substr(0, 65536 - o.out_head.size()));
        o.out_tail.append(got);
        if (o.out_tail.size() > 4096) o.out_tail.erase(0, o.out_tail.size() - 4096);
      } else if (r == 0) {
        close(read_fd), read_fd = -1;
      }
    }
  }
  if (feed_fd >= 0) close(feed_fd);
  if (read_fd >= 0) close(read_fd);
  if (writer > 0) {
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
  }
  return o;
}

}  // namespace stream_scene
