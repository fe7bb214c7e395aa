// The real program under a limit of its address space (ulimit -v) too small for it:
// however small, it ends with one line that says so and status 255, or the system's
// loader refuses to start it at all; it is never aborted by the C++ runtime. The
// limits tried are those around the least that a whole game needs, where an
// allocation fails somewhere on the way.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "contained_game.hpp"
#include "run_command.hpp"
#include "run_program.hpp"

namespace {

constexpr rlim_t kKiB = 1024;
// How finely the limits below the least that is enough are tried, and how far down.
constexpr rlim_t kStep = 8 * kKiB;
constexpr rlim_t kSpan = 1024 * kKiB;

// A whole game of stakes of nothing, from a file, under an address space of `limit`
// bytes. Its output goes nowhere; what it writes to standard error comes back.
testing_console::ProgramRun run_limited(rlim_t limit) {
  std::string moves = "\n";
  for (int i = 0; i < 31; ++i) moves += "0 0\n6\n";
  const int in = testing_console::input_file(moves);
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) std::abort();
  std::vector<std::string> vars = testing_console::environment_without_display();
  std::vector<char*> env;
  for (std::string& v : vars) env.push_back(v.data());
  env.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit as{limit, limit};
    setrlimit(RLIMIT_AS, &as);
    dup2(in, STDIN_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    char* const argv[] = {const_cast<char*>(GAMBERI_EXE), nullptr};
    execve(GAMBERI_EXE, argv, env.data());
    _exit(126);
  }
  if (pid < 0) std::abort();
  close(in);
  close(err[1]);
  return testing_console::collect(pid, err[0]);
}

// The least limit, to within kStep, under which the whole game is played.
rlim_t least_enough() {
  rlim_t enough = 4 * 1024 * kKiB;
  while (run_limited(enough).status != 0) {
    if (enough >= 1024 * 1024 * kKiB) {
      ADD_FAILURE() << "not even 1 GiB lets the game be played";
      return 0;
    }
    enough *= 2;
  }
  rlim_t not_enough = kKiB;
  while (enough - not_enough > kStep) {
    const rlim_t middle = not_enough + (enough - not_enough) / 2;
    (run_limited(middle).status == 0 ? enough : not_enough) = middle;
  }
  return enough;
}

TEST(MemoryLimit, TooLittleEndsWithALineAnd255NeverAnAbort) {
  // The sanitizers' runtime maps terabytes of shadow memory before the program runs.
  if (contained_game::kSanitized) GTEST_SKIP() << "a sanitized program needs no address limit";
  const rlim_t enough = least_enough();
  ASSERT_GT(enough, kSpan);
  int out_of_memory = 0;
  for (rlim_t limit = enough - kSpan; limit <= enough; limit += kStep) {
    SCOPED_TRACE("a limit of " + std::to_string(limit / kKiB) + " KiB");
    const testing_console::ProgramRun run = run_limited(limit);
    if (run.signal != 0) {
      ADD_FAILURE() << "ended by " << strsignal(run.signal) << ": " << run.out;
    } else if (run.status == 255) {
      ++out_of_memory;
      EXPECT_EQ(run.out, "gamberi: out of memory\n");
    } else if (run.status != 0) {
      // The system's loader, which cannot map the program or its libraries: its own
      // words, never the program's, and a status the program never gives.
      EXPECT_EQ(run.status, 127) << run.out;
      EXPECT_FALSE(run.out.starts_with("gamberi:")) << run.out;
    }
  }
  // The limits tried reach the program's own allocations, not only the loader's.
  EXPECT_GT(out_of_memory, 0);
}

}  // namespace
