#pragma once

// Runs a program as a shell would, with an environment of the test's choosing, and
// gives back both of its output streams and how it ended.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace testing_console {

struct CommandRun {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when it did not exit normally
};

// Where the program's standard output, or its standard error, goes.
enum class Output {
  captured,     // a pipe, read into CommandRun::out (or err)
  full_device,  // /dev/full: every write fails with ENOSPC
  no_reader,    // a pipe whose reading end is closed: every write fails with EPIPE
};

// What the program finds on its standard input and where its two output streams go.
struct Streams {
  const char* input = nullptr;  // the whole of it, from a file; null for /dev/null
  Output out = Output::captured;
  Output err = Output::captured;
};

}  // namespace testing_console

#ifdef _WIN32
#include "windows/run_command_windows.hpp"
#else

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace testing_console {

// The test's own environment less the variables that begin with one of `prefixes`
// ("NAME=" for one variable, "LC_" for a family).
inline std::vector<std::string> environment_without(
    std::initializer_list<std::string_view> prefixes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view var(*e);
    bool dropped = false;
    for (std::string_view p : prefixes) dropped = dropped || var.starts_with(p);
    if (!dropped) env.emplace_back(var);
  }
  return env;
}

// The test's own environment less the variables that name a display to open windows on.
inline std::vector<std::string> environment_without_display() {
  return environment_without({"DISPLAY=", "WAYLAND_DISPLAY="});
}

// An input file that is gone from its directory, at its start.
inline int input_file(std::string_view input) {
  char path[] = "/tmp/gamberi-input-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) std::abort();
  unlink(path);
  if (write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) std::abort();
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// One output stream of the program, `fd`, sent where `output` says; `pipe` is the
// stream's pipe, whose reading end is closed (and -1) when nobody may read it.
inline void send_output(posix_spawn_file_actions_t& actions, int fd, Output output, int pipe[2]) {
  if (output == Output::full_device) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/full", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, pipe[1], fd);
  }
  if (output == Output::no_reader) {
    close(pipe[0]);
    pipe[0] = -1;
  }
}

// Runs argv[0] (a path, or a name looked up on the test's PATH) with `env` as its whole
// environment and the standard streams `streams`.
inline CommandRun run_command(const std::vector<std::string>& argv,
                              const std::vector<std::string>& env, Streams streams) {
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int in = streams.input != nullptr ? input_file(streams.input) : -1;
  if (in >= 0) {
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  send_output(actions, STDOUT_FILENO, streams.out, out);
  send_output(actions, STDERR_FILENO, streams.err, err);

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env_copy = env;
  std::vector<char*> envp;
  for (std::string& e : env_copy) envp.push_back(e.data());
  envp.push_back(nullptr);

  // SIGPIPE as a shell leaves it, whatever the test does with it: the program has to
  // see to it itself.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (in >= 0) close(in);
  close(out[1]);
  close(err[1]);
  CommandRun run;
  if (rc != 0) {
    run.err = "cannot start " + argv[0] + ": " + std::strerror(rc);
    if (out[0] >= 0) close(out[0]);
    if (err[0] >= 0) close(err[0]);
    return run;
  }

  // Both pipes at once, so that a program that fills one while the test waits on the
  // other cannot stall.
  struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&run.out, &run.err};
  for (;;) {
    if (fds[0].fd < 0 && fds[1].fd < 0) break;
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      std::abort();
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
      } else {
        texts[i]->append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace testing_console

#endif

namespace testing_console {

// The test's own environment without the variables that choose a language, with
// `settings` ("NAME=value") added.
inline std::vector<std::string> environment_with(std::initializer_list<std::string> settings) {
  std::vector<std::string> env = environment_without({"LC_", "LANG=", "LANGUAGE="});
  env.insert(env.end(), settings);
  return env;
}

// The same with standard input from /dev/null, standard error read, and standard output
// sent where `output` says.
inline CommandRun run_command(const std::vector<std::string>& argv,
                              const std::vector<std::string>& env,
                              Output output = Output::captured) {
  return run_command(argv, env, Streams{nullptr, output, Output::captured});
}

}  // namespace testing_console
