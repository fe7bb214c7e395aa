// The real program in stream mode against hostile input and output: huge lines, floods
// of Enter, binary garbage, standard input missing, standard output gone or full, and
// signals while it waits. Whatever comes, it must end by itself with the exit status
// of the README's "Bad input, overflow, end of input and signals" (0 after the final
// score, 255 otherwise), never by a crash, never hang, and never grow its memory with
// the size of the input.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Far beyond what any of these runs needs, even sanitized; reaching it is a hang.
constexpr int kDeadlineSeconds = 120;
// Memory a run may use beyond that of a run on empty input, whatever its input.
constexpr long kMemoryMarginKiB = 24 * 1024;
constexpr std::size_t kMiB = 1024 * 1024;

// Standard input: `head`, then `chunk` `repeat` times, then `tail`, written into a pipe
// as fast as the program takes it.
struct Feed {
  std::string head;
  std::string chunk;
  std::size_t repeat = 0;
  std::string tail;
  std::size_t size() const { return head.size() + chunk.size() * repeat + tail.size(); }
};

enum class In { pipe, pipe_kept_open, dev_null, dev_zero, closed };
enum class Out { pipe, pipe_never_read, closed_pipe, dev_full, closed };

struct Scene {
  In in = In::pipe;
  Feed feed;
  Out out = Out::pipe;
  // A signal sent once `after` has been written (or, when empty, once the output pipe
  // that nobody reads is full), so that the program is waiting for its input or output.
  int signal = 0;
  std::string after;
};

struct Outcome {
  bool exited = false;
  int status = -1;    // exit status when it exited
  int killed_by = 0;  // the signal that ended it otherwise
  bool hung = false;  // still running at the deadline, killed by the test
  bool signal_sent = false;
  long max_rss_kib = 0;
  std::size_t out_bytes = 0;
  std::string out_head;  // the first 64 KiB
  std::string out_tail;  // the last 4 KiB
  bool printed(std::string_view s) const {
    return out_head.find(s) != std::string::npos || out_tail.find(s) != std::string::npos;
  }
};

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Whether the process is in an interruptible sleep, as /proc shows it.
bool sleeping(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  char state = 0;
  // pid (comm) state: comm may hold blanks, so look behind the last ')'.
  char line[512] = {};
  const bool read = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (const char* p = std::strrchr(line, ')'); read && p && p[1] == ' ') state = p[2];
  return state == 'S';
}

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// What is left of the feed, one piece at a time.
class Feeder {
 public:
  explicit Feeder(const Feed& feed) : feed_(feed), piece_(feed.head) { advance(); }
  bool done() const { return piece_.empty(); }
  std::string_view next() const { return piece_; }
  void consumed(std::size_t n) {
    piece_.remove_prefix(n);
    advance();
  }

 private:
  void advance() {
    while (piece_.empty() && stage_ < 2) {
      if (stage_ == 0 && repeats_ < feed_.repeat && !feed_.chunk.empty()) {
        ++repeats_;
        piece_ = feed_.chunk;
      } else {
        ++stage_;
        if (stage_ == 2) piece_ = feed_.tail;
      }
    }
  }

  const Feed& feed_;
  std::string_view piece_;
  int stage_ = 0;
  std::size_t repeats_ = 0;
};

Outcome run(const Scene& scene) {
  signal(SIGPIPE, SIG_IGN);  // the program may close its input before it is all fed
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  if (scene.in == In::pipe || scene.in == In::pipe_kept_open) {
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
  }
  if (scene.out == Out::pipe || scene.out == Out::pipe_never_read ||
      scene.out == Out::closed_pipe) {
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
  }
  if (scene.out == Out::closed_pipe) {
    close(out[0]);
    out[0] = -1;
  }

  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
    switch (scene.in) {
      case In::pipe:
      case In::pipe_kept_open:
        dup2(in[0], STDIN_FILENO);
        break;
      case In::dev_null:
      case In::dev_zero: {
        int fd = open(scene.in == In::dev_null ? "/dev/null" : "/dev/zero", O_RDONLY);
        dup2(fd, STDIN_FILENO);
        break;
      }
      case In::closed:
        close(STDIN_FILENO);
        break;
    }
    switch (scene.out) {
      case Out::pipe:
      case Out::pipe_never_read:
      case Out::closed_pipe:
        dup2(out[1], STDOUT_FILENO);
        break;
      case Out::dev_full:
        dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
        break;
      case Out::closed:
        close(STDOUT_FILENO);
        break;
    }
    execl(GAMBERI_EXE, GAMBERI_EXE, static_cast<char*>(nullptr));
    _exit(127);
  }
  EXPECT_GT(pid, 0);
  if (in[0] >= 0) close(in[0]);
  if (out[1] >= 0) close(out[1]);
  int feed_fd = in[1];
  int read_fd = out[0];
  if (feed_fd >= 0) set_nonblocking(feed_fd);
  if (read_fd >= 0) set_nonblocking(read_fd);
  const bool drain = scene.out == Out::pipe;

  Outcome o;
  Feeder feeder(scene.feed);
  bool reaped = false;
  bool signalled = scene.signal == 0;
  int last_queued = -1;
  const double deadline = now() + kDeadlineSeconds;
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
    if (feed_fd >= 0 && feeder.done() && scene.in == In::pipe) close(feed_fd), feed_fd = -1;

    // Never once reaped: the number may already belong to another process.
    if (!signalled && !reaped) {
      bool ready = false;
      if (!scene.after.empty()) {
        ready = o.printed(scene.after);
      } else if (read_fd >= 0) {
        // The pipe has stopped filling and the program sleeps: it waits for room.
        int queued = 0;
        ioctl(read_fd, FIONREAD, &queued);
        ready = queued >= 32 * 1024 && queued == last_queued && sleeping(pid);
        last_queued = queued;
      }
      if (ready) {
        o.signal_sent = kill(pid, scene.signal) == 0;
        signalled = true;
      }
    }

    pollfd fds[2];
    nfds_t n = 0;
    if (feed_fd >= 0 && !feeder.done()) fds[n++] = {feed_fd, POLLOUT, 0};
    if (read_fd >= 0 && drain) fds[n++] = {read_fd, POLLIN, 0};
    poll(fds, n, 10);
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
  return o;
}

Feed text(std::string head) {
  Feed f;
  f.head = std::move(head);
  return f;
}

Feed repeated(std::string head, std::string chunk, std::size_t n, std::string tail = "") {
  Feed f;
  f.head = std::move(head);
  f.chunk = std::move(chunk);
  f.repeat = n;
  f.tail = std::move(tail);
  return f;
}

Scene fed(Feed feed, Out out = Out::pipe) {
  Scene s;
  s.feed = std::move(feed);
  s.out = out;
  return s;
}

Scene from(In in, Out out = Out::pipe) {
  Scene s;
  s.in = in;
  s.out = out;
  return s;
}

Scene signalled(Scene s, int sig, std::string_view after) {
  s.signal = sig;
  s.after = after;
  return s;
}

// The memory of a run that reads nothing at all: the program and its runtime.
long baseline_rss_kib() {
  static const long kib = run(from(In::dev_null)).max_rss_kib;
  return kib;
}

std::string repeat(std::string_view s, std::size_t n) {
  std::string r;
  r.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) r += s;
  return r;
}

// A whole game of stakes of nothing, which scores 70.
const std::string kTurns = repeat("0 0\n6\n", 31);
constexpr std::string_view kScore70 = "Il tuo punteggio finale \xC3\xA8 stato: 70";
constexpr std::string_view kPrompt = "Premere INVIO per continuare...";
constexpr std::string_view kStakeQuestion = "Quanti gamberi vuoi tenere all'interno? \n";

// Bytes of no use to anybody, the same in every run.
std::string garbage(std::size_t n, bool with_digits) {
  std::string g(n, '\0');
  std::uint32_t x = 12345;
  for (char& c : g) {
    do {
      x = x * 1103515245u + 12345u;
      c = static_cast<char>(x >> 24);
    } while (!with_digits && c >= '0' && c <= '9');
  }
  return g;
}

// 0 when the final score was printed, 255 when not.
constexpr int kFinishedOr255 = -2;

struct Case {
  const char* name;
  Scene scene;
  int status;
  std::string_view must_print;  // empty: nothing in particular
  std::size_t max_out_bytes;
};

void check(const Case& c) {
  SCOPED_TRACE(c.name);
  const Outcome o = run(c.scene);
  ASSERT_FALSE(o.hung) << "still running after " << kDeadlineSeconds
                       << " s; output so far: " << o.out_bytes << " bytes, ending in "
                       << o.out_tail.substr(o.out_tail.size() > 200 ? o.out_tail.size() - 200 : 0);
  EXPECT_EQ(o.killed_by, 0) << "ended by signal " << o.killed_by;
  if (c.scene.signal != 0) {
    EXPECT_TRUE(o.signal_sent) << "ended before it could be sent";
  }
  EXPECT_TRUE(o.exited);
  const bool finished = o.printed("Il tuo punteggio finale");
  EXPECT_EQ(o.status, c.status == kFinishedOr255 ? (finished ? 0 : 255) : c.status);
  EXPECT_LE(o.max_rss_kib, baseline_rss_kib() + kMemoryMarginKiB)
      << "for " << c.scene.feed.size() << " bytes of input";
  EXPECT_LE(o.out_bytes, c.max_out_bytes);
  if (!c.must_print.empty()) {
    EXPECT_TRUE(o.printed(c.must_print))
        << "missing: " << c.must_print << "\nlast output: " << o.out_tail;
  }
}

TEST(HostileStream, HugeLinesFloodsAndGarbageEndWith0AfterTheScoreAnd255Otherwise) {
  const std::string digits(100000, '9');
  const Case cases[] = {
      // The opening takes the first x; the first answer fails on the rest of the line,
      // which is dropped whole, so the next line answers the second question and the
      // game goes on in step.
      {"a 100,000-character line, then a whole game",
       fed(text(std::string(100000, 'x') + "\n0\n6\n" + repeat("0 0\n6\n", 30))), 0, kScore70,
       64 * 1024},
      // Both answers saturate with all their digits taken: -32768 + 32767 is refused,
      // and the game goes on in step.
      {"two 100,000-digit numbers, then a whole game",
       fed(text("\n-" + digits + " " + digits + "\n" + kTurns)), 0,
       "Non puoi mettere in gioco pi\xC3\xB9 gamberi di quanti ne hai", 64 * 1024},
      // Much more than the memory allowed, in one line with no line end.
      {"a 64 MiB line without a line end", fed(repeated("\n", std::string(65536, 'x'), 1024)), 255,
       kStakeQuestion, 64 * 1024},
      {"a 64 MiB number", fed(repeated("\n", digits.substr(0, 65536), 1024)), 255, kStakeQuestion,
       64 * 1024},
      {"64 MiB of zero bytes", fed(repeated("", std::string(65536, '\0'), 1024)), 255,
       kStakeQuestion, 64 * 1024},
      {"a million Enter presses", fed(repeated("", std::string(1000, '\n'), 1000)), 255,
       kStakeQuestion, 64 * 1024},
      {"a million Enter presses, then a whole game",
       fed(repeated("", std::string(1000, '\n'), 1000, kTurns)), 0, kScore70, 64 * 1024},
      // With no digit in it, no answer is ever read: each question keeps its start
      // value 0 and drops a line, and the game of nothing that this makes scores 70.
      {"a mebibyte of binary garbage without digits", fed(text(garbage(kMiB, false))), 0, kScore70,
       64 * 1024},
      // With digits, garbage plays: how far it gets is its own business, but it ends
      // with the final score or at the end of input, and its output is bounded.
      {"a mebibyte of binary garbage", fed(text(garbage(kMiB, true))), kFinishedOr255, kPrompt,
       64 * kMiB},
  };
  for (const Case& c : cases) check(c);
}

TEST(HostileStream, MissingInputAndLostOutputEndQuietlyWith255) {
  const Case cases[] = {
      {"standard input /dev/null", from(In::dev_null), 255, kPrompt, 64 * 1024},
      {"standard input closed", from(In::closed), 255, kPrompt, 64 * 1024},
      // Endless input: only the failed write can end these.
      {"standard output a closed pipe", from(In::dev_zero, Out::closed_pipe), 255, "", 0},
      {"standard output closed", from(In::dev_zero, Out::closed), 255, "", 0},
      {"standard output /dev/full", from(In::dev_zero, Out::dev_full), 255, "", 0},
      {"a whole game into a closed pipe", fed(text("\n" + kTurns), Out::closed_pipe), 255, "", 0},
  };
  for (const Case& c : cases) check(c);
}

TEST(HostileStream, SignalsWhileWaitingOnAPipeEndWith255) {
  // A market asked for the same refused purchases again and again: endless output.
  const Feed flood = repeated("\n0 0\n", "1\n-1\n2\n1\n", 100000);
  std::vector<Case> cases;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    cases.push_back({"waiting at the opening prompt",
                     signalled(from(In::pipe_kept_open), sig, kPrompt), 255, kPrompt, 64 * 1024});
    Scene stake = signalled(from(In::pipe_kept_open), sig, kStakeQuestion);
    stake.feed = text("\n");
    cases.push_back({"waiting at the first stake question", stake, 255, kStakeQuestion, 64 * 1024});
    // With `after` empty the signal goes once the unread pipe is full.
    cases.push_back({"waiting for room in a full output pipe",
                     signalled(fed(flood, Out::pipe_never_read), sig, ""), 255, "", 0});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.scene.signal));
    check(c);
  }
}

}  // namespace
