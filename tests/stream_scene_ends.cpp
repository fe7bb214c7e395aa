/*
 * Opens the descriptors that a scene's program reads from and writes to. For a pipe or terminal,
 * both ends go into the caller's array and the program's own end is also returned; for other kinds
 * the array is left untouched. In the program's process, give() then puts the returned descriptor,
 * or -1, in place.
 */
#include "stream_scene_ends.hpp"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace stream_scene {
namespace {

// A new file of its own that no name leads to: gone once the last descriptor is closed.
int nameless_file(std::string pattern) {
  // mkstemp writes the chosen name over the X's, so the pattern is a copy that can be changed.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) std::abort();
  unlink(pattern.c_str());
  return fd;
}

int sparse_file() {
  const int fd = nameless_file("/tmp/gamberi-sparse-XXXXXX");
  // Without LL the shift would overflow a 32-bit int.
  if (ftruncate(fd, 40LL << 30) != 0) std::abort();
  return fd;
}

int open_or_abort(const char* path, int flags) {
  const int fd = open(path, flags | O_CLOEXEC);
  if (fd < 0) std::abort();
  return fd;
}

}  // namespace

int program_input(In kind, int in[2]) {
  switch (kind) {
    case In::pipe:
    case In::pipe_kept_open:
    case In::endless_pipe:
      if (pipe2(in, O_CLOEXEC) != 0) std::abort();
      return in[0];
    case In::dev_null:
      return open_or_abort("/dev/null", O_RDONLY);
    case In::dev_zero:
      return open_or_abort("/dev/zero", O_RDONLY);
    case In::sparse_file:
      return sparse_file();
    case In::closed:
      break;
  }
  return -1;
}

int program_output(Out kind, int out[2]) {
  switch (kind) {
    case Out::pipe:
    case Out::pipe_never_read:
    case Out::closed_pipe:
      if (pipe2(out, O_CLOEXEC) != 0) std::abort();
      return out[1];
    case Out::terminal_never_read:
      if (openpty(&out[0], &out[1], nullptr, nullptr, nullptr) != 0) std::abort();
      // openpty takes no flags, unlike pipe2, so close-on-exec is set afterwards.
      for (int i = 0; i < 2; ++i) fcntl(out[i], F_SETFD, FD_CLOEXEC);
      return out[1];
    case Out::dev_null:
      return open_or_abort("/dev/null", O_WRONLY);
    case Out::dev_full:
      return open_or_abort("/dev/full", O_WRONLY);
    case Out::file_over_limit:
      return nameless_file("/tmp/gamberi-output-XXXXXX");
    case Out::closed:
      break;
  }
  return -1;
}

pid_t start_endless_writer(int fd, const std::string& chunk) {
  const pid_t pid = fork();
  if (pid == 0) {
    // Nothing but its own end of the pipe, so that every other end sees its close.
    for (int other = 3; other < 1024; ++other) {
      if (other != fd) close(other);
    }
    // Whole chunks up to at least 64 KiB: "4\n" goes in 32768 times. An empty chunk would loop
    // forever.
    std::string block;
    while (block.size() < 65536) block += chunk;
    for (;;) {
      if (write(fd, block.data(), block.size()) < 0 && errno != EINTR) _exit(0);
    }
  }
  return pid;
}

void give(int fd, int target) {
  if (fd < 0) {
    close(target);
  } else {
    // The copy does not inherit close-on-exec, so it outlives exec.
    dup2(fd, target);
  }
}

}  // namespace stream_scene
