#pragma once

#ifdef _WIN32
#include "windows/run_program_windows.hpp"
#else

// Runs the real executable with its standard input from a file and its standard output
// into a pipe, and gives back what it printed and how it ended.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace testing_console {

struct ProgramRun {
  std::string out;
  int status = -1;  // exit status, or -1 when it did not exit normally
  int signal = 0;   // the signal that ended it, when one did
};

// What the program started as `pid` writes to `fd` until it is done with it, and how it
// ended; `fd` is closed.
inline ProgramRun collect(pid_t pid, int fd) {
  ProgramRun run;
  char buf[65536];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) run.out.append(buf, n);
  close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return run;
}

inline ProgramRun run_program(const std::string& input) {
  char path[] = "/tmp/gamberi-input-XXXXXX";
  int in = mkstemp(path);
  if (in < 0) std::abort();
  unlink(path);
  if (write(in, input.data(), input.size()) != static_cast<ssize_t>(input.size())) std::abort();
  lseek(in, 0, SEEK_SET);

  int out[2];
  if (pipe(out) != 0) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    execl(GAMBERI_EXE, GAMBERI_EXE, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in);
  close(out[1]);
  return collect(pid, out[0]);
}

}  // namespace testing_console

#endif
