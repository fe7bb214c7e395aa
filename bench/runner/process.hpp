#pragma once

// Starting the programs measured, and how they ended.

#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

struct Exit {
  int status = -1;  // the exit status, when it exited
  int signal = 0;   // the signal that ended it, when one did
};

// Which descriptors become the program's standard input, output and error. With a
// terminal, the program leads a session of its own and the terminal, opened by name,
// becomes its controlling terminal and its standard input and output.
struct Stdio {
  int in = -1;
  int out = -1;
  int err = -1;
  std::string terminal;
};

// Starts the program as a fresh process (default signal actions, nothing blocked, the
// runner's environment) and returns once it has been executed. posix_spawn, not fork:
// its cost does not grow with the runner's memory, which holds whole outputs.
pid_t spawn(const std::vector<std::string>& argv, const Stdio& stdio);

// Waits for it to end. Its peak memory is not asked for: the kernel would charge it
// the runner's own (see peak_rss.c).
Exit reap(pid_t pid);

// "status 255" or "signal 9", for messages.
std::string describe(const Exit& exit);

// The descriptor of /dev/null, opened once, for output thrown away.
int dev_null();

}  // namespace bench
