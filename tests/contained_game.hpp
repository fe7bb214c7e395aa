#pragma once

// The real program started the way a test of where it looks for things needs: from a
// working directory of the test's choosing, by a path or by a descriptor alone, in a
// mount namespace of its own where /proc can be hidden and directories mounted over,
// on a terminal or with no terminal at all. What it wrote and how it ended come back.

#include <string>
#include <utility>
#include <vector>

#include "sanitized_build.hpp"

namespace contained_game {

// Sanitized, the program cannot be run with /proc hidden.
using sanitized_build::kSanitized;

struct Start {
  // The name execve() is given; relative names are taken from `cwd`.
  std::string program;
  // Started through a descriptor of its file (execveat with an empty path): the system
  // then knows no path of it to tell the program.
  bool by_descriptor = false;
  std::vector<std::string> args;  // after argv[0]
  std::string cwd = "/";
  std::vector<std::string> env;  // the whole environment
  // A mount namespace of its own, with an empty file system over /proc.
  bool hide_proc = false;
  // Also in that namespace: an empty file system over each of these directories, and
  // each file or directory `first` mounted over `second`.
  std::vector<std::string> emptied;
  std::vector<std::pair<std::string, std::string>> bound;
  // A terminal for standard input and output (its controlling terminal), which the
  // test hangs up once `hang_up_after` has been written to it. Otherwise standard input
  // is /dev/null and standard output a pipe, and there is no terminal at all.
  bool on_terminal = false;
  std::string hang_up_after;
  // Once `storm_after` has been written, `storm` sent again and again, as fast as the
  // test can, until the program has ended.
  int storm = 0;
  std::string storm_after;
};

struct Ran {
  std::string out;  // standard output, or what the terminal was sent
  std::string err;
  int status = -1;    // the exit status, when it exited
  int signal = 0;     // the signal that ended it otherwise
  bool hung = false;  // still running or still writing at the deadline
};

// Whether this test can make mount namespaces (root, and a kernel that lets it).
bool can_contain();

// Runs it to its end and until every process that holds its standard output and error
// has let them go, for at most `deadline_s` seconds; then every process of the session
// it runs in is killed.
Ran run(const Start& start, int deadline_s = 30);

// The lines of `text`, each without its line end.
std::vector<std::string> lines(const std::string& text);

}  // namespace contained_game
