// The real program's texts outside the game (the help, the version, a refusal, and the
// reasons on standard error) into pipes that are full: left non-blocking by another
// program, such a pipe is waited for as a blocking one is, until its reader takes the
// text; and a reason on a standard error that nobody reads never holds the program,
// not even where no signal could end the wait any more.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "run_command.hpp"

namespace {

using namespace std::chrono;

// A pipe filled to the brim: the program's next write finds no room.
struct FullPipe {
  int read_end = -1;
  int write_end = -1;
  std::size_t filler = 0;  // the bytes put in, which come out first
};

FullPipe full_pipe(bool nonblocking) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) std::abort();
  FullPipe p{fds[0], fds[1], 0};
  fcntl(p.write_end, F_SETFL, fcntl(p.write_end, F_GETFL) | O_NONBLOCK);
  const std::string block(4096, 'x');
  for (ssize_t n; (n = write(p.write_end, block.data(), block.size())) > 0;) {
    p.filler += static_cast<std::size_t>(n);
  }
  if (!nonblocking) fcntl(p.write_end, F_SETFL, fcntl(p.write_end, F_GETFL) & ~O_NONBLOCK);
  return p;
}

// Everything left in the pipe, once its last writer has gone, less the filler.
std::string drained(const FullPipe& p) {
  std::string all;
  char buf[65536];
  for (ssize_t n; (n = read(p.read_end, buf, sizeof buf)) > 0;) all.append(buf, n);
  close(p.read_end);
  return all.size() >= p.filler ? all.substr(p.filler) : std::string();
}

struct Ended {
  std::optional<int> status;  // none when it did not exit by itself in time
};

// Runs the program with `args` and `env_vars`, its standard input, output and error on
// `fds`. Waits at most `deadline` for it to exit, and kills it then.
Ended run(const std::vector<std::string>& args, const std::vector<std::string>& env_vars,
          const int (&fds)[3], milliseconds deadline) {
  std::vector<std::string> argv_text = {GAMBERI_EXE};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> vars = env_vars;
  std::vector<char*> env;
  for (std::string& v : vars) env.push_back(v.data());
  env.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
    for (int fd = 0; fd < 3; ++fd) dup2(fds[fd], fd);
    execve(GAMBERI_EXE, argv.data(), env.data());
    _exit(127);
  }
  if (pid < 0) std::abort();
  Ended ended;
  const auto give_up = steady_clock::now() + deadline;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
      return ended;
    }
    if (steady_clock::now() > give_up) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return ended;
    }
    std::this_thread::sleep_for(milliseconds(10));
  }
}

int dev_null(int flags) { return open("/dev/null", flags | O_CLOEXEC); }

// The help, the version and a refusal into a full pipe that another program left
// non-blocking, whose reader comes only a moment later: it gets the whole text, as from
// a blocking pipe, and the status is the text's own.
TEST(StalledOutput, TextIntoAFullNonBlockingPipeWaitsForItsReader) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    int fd;  // where the text goes
    int status;
  } cases[] = {
      {"--help", {"--help"}, STDOUT_FILENO, 0},
      {"--version", {"--version"}, STDOUT_FILENO, 0},
      {"a refusal", {"--bogus"}, STDERR_FILENO, 2},
  };
  const std::vector<std::string> env = testing_console::environment_with({});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {GAMBERI_EXE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const testing_console::CommandRun unhindered = testing_console::run_command(argv, env);
    const std::string& text = c.fd == STDOUT_FILENO ? unhindered.out : unhindered.err;
    ASSERT_FALSE(text.empty());

    FullPipe p = full_pipe(true);
    int fds[3] = {dev_null(O_RDONLY), dev_null(O_WRONLY), dev_null(O_WRONLY)};
    close(fds[c.fd]);
    fds[c.fd] = p.write_end;
    std::string got;
    std::thread reader([&] {
      std::this_thread::sleep_for(milliseconds(300));
      got = drained(p);
    });
    const Ended ended = run(c.args, env, fds, seconds(10));
    for (int fd : fds) close(fd);
    reader.join();
    EXPECT_EQ(ended.status, c.status);
    EXPECT_EQ(got, text);
  }
}

// A reason on a standard error that is full and that nobody reads, written once the
// status is decided: where no window can be opened for --window, and at the end of the
// input on plain streams. The program ends by itself soon after, with its status,
// having given the line up; a blocking and a non-blocking pipe alike.
TEST(StalledOutput, AStandardErrorThatTakesNothingNeverHoldsTheProgram) {
  std::vector<std::string> no_window = testing_console::environment_without_display();
  no_window.insert(no_window.end(), {"DISPLAY=:0", "SDL_VIDEODRIVER=no-such-driver"});
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int status;
  } cases[] = {
      {"--window where no window can be opened", {"--window"}, no_window, 2},
      {"the input ended on plain streams", {}, testing_console::environment_without_display(), 255},
  };
  for (const auto& c : cases) {
    for (const bool nonblocking : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (nonblocking ? ", non-blocking" : ", blocking"));
      FullPipe p = full_pipe(nonblocking);
      const int fds[3] = {dev_null(O_RDONLY), dev_null(O_WRONLY), p.write_end};
      const Ended ended = run(c.args, c.env, fds, seconds(10));
      for (int fd : fds) close(fd);
      EXPECT_EQ(ended.status, c.status) << "still running at the deadline";
      EXPECT_EQ(drained(p), "");
    }
  }
}

}  // namespace
