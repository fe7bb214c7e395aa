#pragma once

// Runs a program as a shell would, with an environment of the test's choosing, and
// gives back both of its output streams and how it ended.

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

struct CommandRun {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when it did not exit normally
};

// Where the program's standard output goes.
enum class Output {
  captured,     // a pipe, read into CommandRun::out
  full_device,  // /dev/full: every write fails with ENOSPC
  no_reader,    // a pipe whose reading end is closed: every write fails with EPIPE
};

// The test's own environment less the variables that begin with one of `prefixes`
// ("NAME=" for one variable, "LC_" for a family).
inline std::vector<std::string> environment_without(const std::vector<std::string_view>& prefixes) {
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

// The test's own environment without the variables that choose a language, with
// `settings` ("NAME=value") added.
inline std::vector<std::string> environment_with(std::initializer_list<std::string> settings) {
  std::vector<std::string> env = environment_without({"LC_", "LANG=", "LANGUAGE="});
  env.insert(env.end(), settings);
  return env;
}

// In a child that fork() made: becomes argv[0] (a path, or a name looked up on PATH)
// with `env` as its whole environment, or exits with 127 when it cannot.
[[noreturn]] inline void exec_in_child(std::vector<std::string> argv,
                                       std::vector<std::string> env) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<char*> vars;
  for (std::string& v : env) vars.push_back(v.data());
  vars.push_back(nullptr);
  execvpe(args[0], args.data(), vars.data());
  _exit(127);
}

// Starts a server the test needs (a compositor, a window manager) in a session of its
// own, with /dev/null for its standard streams; returns its pid.
inline pid_t start_quietly(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int devnull = open("/dev/null", O_RDWR);
  dup2(devnull, 0);
  dup2(devnull, 1);
  dup2(devnull, 2);
  setsid();
  exec_in_child(argv, env);
}

// Runs argv[0] (a path, or a name looked up on the test's PATH) with `env` as its whole
// environment and standard input from /dev/null.
inline CommandRun run_command(const std::vector<std::string>& argv,
                              const std::vector<std::string>& env,
                              Output output = Output::captured) {
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (output == Output::full_device) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  }
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  if (output == Output::no_reader) {
    close(out[0]);
    out[0] = -1;
  }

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
  close(out[1]);
  close(err[1]);
  CommandRun run;
  if (rc != 0) {
    run.err = "cannot start " + argv[0] + ": " + std::strerror(rc);
    if (out[0] >= 0) close(out[0]);
    close(err[0]);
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
