/*
 * Launches programs through posix_spawnp and collects their ends with waitpid. spawn() returns a
 * bare pid, which the caller must hand to reap() once, or the ended program stays behind as a
 * zombie.
 */
#include "process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "common.hpp"

extern char** environ;

namespace bench {

pid_t spawn(const std::vector<std::string>& argv, const Stdio& stdio) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);

  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  // Signals ignored by the runner would stay ignored across exec, so these are put back to their
  // default action explicitly.
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGCHLD}) {
    sigaddset(&defaults, sig);
  }
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  if (!stdio.terminal.empty()) {
    // A session leader without a terminal that opens one gets it as its controlling
    // terminal.
    flags |= POSIX_SPAWN_SETSID;
    // File actions run in the order added and after the new session is made, so this open happens
    // in the session leader. The descriptors given in `stdio` are applied later and override the
    // terminal where both are set.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdio.terminal.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
  }
  posix_spawnattr_setflags(&attributes, flags);
  const int wanted[] = {stdio.in, stdio.out, stdio.err};
  for (int target = 0; target < 3; ++target) {
    if (wanted[target] >= 0) posix_spawn_file_actions_adddup2(&actions, wanted[target], target);
  }

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) {
    // posix_spawnp returns its error number instead of setting errno.
    errno = rc;
    fail_system("cannot start " + argv[0]);
  }
  return pid;
}

Exit reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) fail_system("waitpid");
  }
  Exit e;
  // Only one of the two fields changes: exit 3 gives {3, 0}, death by signal 9 gives {-1, 9}. That
  // is why describe() looks at the signal first.
  if (WIFEXITED(status)) e.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
  return e;
}

std::string describe(const Exit& exit) {
  if (exit.signal != 0) return "signal " + std::to_string(exit.signal);
  return "status " + std::to_string(exit.status);
}

int dev_null() {
  // Close-on-exec keeps this descriptor out of started programs; the copy that dup2 makes in
  // spawn() does not carry the flag.
  static const int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (fd < 0) fail_system("/dev/null");
  return fd;
}

}  // namespace bench
