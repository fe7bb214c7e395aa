// Measures the program side by side with the lower bound of each figure, in one run,
// and prints the ratios:
//   stream game   wall time and peak memory of a scripted game on pipes, against cat
//                 writing the same bytes
//   start-up      exec until the opening prompt is on a pty, against a process that
//                 writes the same screen bytes to a pty
//   echo          a key written to the pty until its echo comes back, median of 1000,
//                 against a raw-mode program that echoes every byte
//   terminal      bytes written to the terminal over the scripted game, against the
//                 game's texts and echo in UTF-8
//
// usage: bench_runner GAMBERI RAW_ECHO SCRIPT [RUNS]

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
  std::cerr << "bench: " << what << ": " << std::strerror(errno) << "\n";
  std::exit(1);
}

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) fail("cannot read " + path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string temp_file(const std::string& contents) {
  char path[] = "/tmp/gamberi-bench-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) fail("mkstemp");
  if (write(fd, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size())) {
    fail("write " + std::string(path));
  }
  close(fd);
  return path;
}

// The terminal the pty programs see.
void set_terminal_environment() {
  setenv("TERM", "xterm-256color", 1);
  setenv("LANG", "C.UTF-8", 1);
  unsetenv("LC_ALL");
}

struct Exit {
  int status = -1;
  long max_rss_kb = 0;
};

Exit wait_for(pid_t pid) {
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0) fail("wait4");
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

// ---- Plain streams -------------------------------------------------------------------

pid_t spawn_on_files(const std::vector<std::string>& argv, const std::string& in,
                     const std::string& out) {
  pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    int i = open(in.c_str(), O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (i < 0 || o < 0) _exit(126);
    dup2(i, STDIN_FILENO);
    dup2(o, STDOUT_FILENO);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// ---- Pseudo-terminals ----------------------------------------------------------------

struct Pty {
  int master = -1;
  pid_t pid = -1;
};

Pty spawn_on_pty(const std::vector<std::string>& argv) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) fail("posix_openpt");
  std::string slave = ptsname(master);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    setsid();
    int s = open(slave.c_str(), O_RDWR);
    if (s < 0) _exit(126);
    ioctl(s, TIOCSCTTY, 0);
    ioctl(s, TIOCSWINSZ, &size);
    dup2(s, STDIN_FILENO);
    dup2(s, STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    close(master);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return {master, pid};
}

// Reads what is there within `ms` milliseconds; false when the pty has closed.
bool read_some(int fd, std::string& into, int ms) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return true;
  char buf[65536];
  ssize_t n = read(fd, buf, sizeof buf);
  if (n <= 0) return false;
  into.append(buf, n);
  return true;
}

// Reads until `needle` has come, or the pty has closed, or 10 seconds have gone.
bool read_until(int fd, std::string& into, const std::string& needle, std::size_t from = 0) {
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (into.find(needle, from) == std::string::npos) {
    if (Clock::now() > deadline || !read_some(fd, into, 100)) return false;
  }
  return true;
}

// Reads until nothing more comes for `quiet_ms`.
bool read_until_quiet(int fd, std::string& into, int quiet_ms) {
  for (;;) {
    std::size_t before = into.size();
    if (!read_some(fd, into, quiet_ms)) return false;
    if (into.size() == before) return true;
  }
}

void send(int fd, const std::string& keys) {
  if (write(fd, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) fail("write pty");
}

void stop(Pty& pty) {
  kill(pty.pid, SIGTERM);
  std::string rest;
  while (read_some(pty.master, rest, 200) && !rest.empty()) rest.clear();
  wait_for(pty.pid);
  close(pty.master);
}

const std::string kPrompt = "continuare...";

// ---- The figures ---------------------------------------------------------------------

void report(const char* figure, double measured, double bound, const char* unit, double goal) {
  double ratio = bound > 0 ? measured / bound : 0;
  std::printf("%-22s %12.1f %-4s %12.1f %-4s %7.2fx  (goal at most %.1fx)%s\n", figure, measured,
              unit, bound, unit, ratio, goal, ratio <= goal ? "" : "  MISSED");
}

void stream_game(const std::string& gamberi, const std::string& script, int runs) {
  std::string out = temp_file("");
  // What the game prints, for cat to print again.
  wait_for(spawn_on_files({gamberi}, script, out));
  std::string printed = temp_file(slurp(out));

  std::vector<double> game_us, cat_us;
  long game_kb = 0, cat_kb = 0;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    Exit g = wait_for(spawn_on_files({gamberi}, script, "/dev/null"));
    auto t1 = Clock::now();
    Exit c = wait_for(spawn_on_files({"cat", printed}, "/dev/null", "/dev/null"));
    auto t2 = Clock::now();
    if (g.status != 0 || c.status != 0) fail("a stream run failed");
    game_us.push_back(micros(t1 - t0));
    cat_us.push_back(micros(t2 - t1));
    game_kb = std::max(game_kb, g.max_rss_kb);
    cat_kb = std::max(cat_kb, c.max_rss_kb);
  }
  report("stream game time", median(game_us), median(cat_us), "us", 1.5);
  report("stream game memory", game_kb, cat_kb, "KiB", 2.0);
  unlink(out.c_str());
  unlink(printed.c_str());
}

void start_up(const std::string& gamberi, int runs) {
  // The bytes the game writes up to its prompt, for a plain writer to write again.
  Pty first = spawn_on_pty({gamberi});
  std::string screen;
  if (!read_until(first.master, screen, kPrompt)) fail("no opening screen");
  stop(first);
  screen = screen.substr(0, screen.find(kPrompt) + kPrompt.size());
  std::string bytes = temp_file(screen);

  std::vector<double> game_us, cat_us;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    Pty g = spawn_on_pty({gamberi});
    std::string seen;
    if (!read_until(g.master, seen, kPrompt)) fail("no opening screen");
    auto t1 = Clock::now();
    stop(g);

    auto t2 = Clock::now();
    Pty c = spawn_on_pty({"cat", bytes});
    seen.clear();
    if (!read_until(c.master, seen, kPrompt)) fail("cat wrote no screen");
    auto t3 = Clock::now();
    wait_for(c.pid);
    close(c.master);
    game_us.push_back(micros(t1 - t0));
    cat_us.push_back(micros(t3 - t2));
  }
  report("start-up", median(game_us), median(cat_us), "us", 3.0);
  unlink(bytes.c_str());
}

// Median time from a key to the first byte of its echo, over `keys` keys that
// alternate a digit and Backspace so the line never fills.
double echo_latency(Pty& pty, int keys) {
  std::vector<double> us;
  std::string seen;
  for (int i = 0; i < keys; ++i) {
    seen.clear();
    auto t0 = Clock::now();
    send(pty.master, i % 2 == 0 ? "1" : "\x7f");
    if (!read_some(pty.master, seen, 2000) || seen.empty()) fail("no echo");
    us.push_back(micros(Clock::now() - t0));
    // Whatever else the echo wrote belongs to this key, not the next.
    read_until_quiet(pty.master, seen, 2);
  }
  return median(us);
}

void echo(const std::string& gamberi, const std::string& raw_echo, int keys) {
  Pty g = spawn_on_pty({gamberi});
  std::string seen;
  if (!read_until(g.master, seen, kPrompt)) fail("no opening screen");
  send(g.master, "\r");
  if (!read_until(g.master, seen, "all'interno?")) fail("no first question");
  read_until_quiet(g.master, seen, 50);
  double game = echo_latency(g, keys);
  stop(g);

  Pty r = spawn_on_pty({raw_echo});
  read_until_quiet(r.master, seen, 50);
  double raw = echo_latency(r, keys);
  send(r.master, "\x04");
  wait_for(r.pid);
  close(r.master);
  report("echo (median)", game, raw, "us", 2.0);
}

void terminal_bytes(const std::string& gamberi, const std::string& script) {
  // What a plain program prints: the texts in UTF-8, and the echo of every line typed.
  std::string out = temp_file("");
  wait_for(spawn_on_files({gamberi}, script, out));
  std::string input = slurp(script);
  std::size_t plain = slurp(out).size() + input.size();
  unlink(out.c_str());

  Pty g = spawn_on_pty({gamberi});
  std::string written;
  if (!read_until(g.master, written, kPrompt)) fail("no opening screen");
  // One line at a time, each once the game has settled at its question.
  std::istringstream lines(input);
  for (std::string line; std::getline(lines, line);) {
    read_until_quiet(g.master, written, 20);
    send(g.master, line + "\r");
  }
  if (!read_until(g.master, written, "476")) fail("the scripted game did not end");
  read_until_quiet(g.master, written, 50);
  send(g.master, "\r");  // closes the finished game
  while (read_some(g.master, written, 1000)) {
    if (waitpid(g.pid, nullptr, WNOHANG) == g.pid) {
      g.pid = -1;
      break;
    }
  }
  if (g.pid > 0) wait_for(g.pid);
  close(g.master);
  report("terminal bytes", written.size(), plain, "B", 1.5);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: bench_runner GAMBERI RAW_ECHO SCRIPT [RUNS]\n";
    return 2;
  }
  std::string gamberi = argv[1], raw_echo = argv[2], script = argv[3];
  int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 20;
  signal(SIGPIPE, SIG_IGN);
  set_terminal_environment();

  std::printf("%-22s %17s %17s %8s\n", "figure", "gamberi", "lower bound", "ratio");
  stream_game(gamberi, script, runs);
  start_up(gamberi, runs);
  echo(gamberi, raw_echo, 1000);
  terminal_bytes(gamberi, script);
  return 0;
}
