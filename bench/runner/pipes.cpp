/*
 * Runs a program with its input, and its output unless that goes to the null device, on pipes, and
 * times it. One poll loop both feeds and drains, with the runner's ends non-blocking, so a full
 * pipe in one direction cannot stall the other. A descriptor set to -1 marks a finished direction,
 * and the loop ends when both are. Wrong output is only noted in the result; expect, called
 * afterwards, turns it or a wrong ending into a Failure.
 */
#include "pipes.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common.hpp"
#include "process_facts.hpp"

namespace bench {
namespace {

// A run that has not ended by then hangs.
constexpr auto kDeadline = std::chrono::seconds(120);
constexpr std::size_t kPiece = 65536;

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Writes what the pipe takes now; false once the reader has gone.
bool feed(int fd, std::string_view input, std::size_t& fed) {
  while (fed < input.size()) {
    const ssize_t n = write(fd, input.data() + fed, std::min(kPiece, input.size() - fed));
    if (n > 0) {
      fed += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A full pipe is no error: fed keeps the place, and the next call goes on from there.
    if (n < 0 && errno == EAGAIN) return true;
    return false;
  }
  return true;
}

// The output as it comes, kept or compared with what it should be.
class Output {
 public:
  explicit Output(const std::string* expected, std::string& kept, std::string& mismatch)
      : expected_(expected), kept_(kept), mismatch_(mismatch) {}

  void take(std::string_view bytes) {
    if (expected_ == nullptr) {
      kept_.append(bytes);
    } else if (mismatch_.empty()) {
      // The min keeps the start in range, since substr throws beyond the end. With 10 bytes
      // expected and 8 taken, a piece of 5 is compared with the last 2 and so recorded as a
      // mismatch.
      const std::string_view want =
          std::string_view(*expected_).substr(std::min(size_, expected_->size()), bytes.size());
      if (want != bytes) {
        mismatch_ = "from byte " + std::to_string(size_) + ", " + first_difference(bytes, want);
      }
    }
    size_ += bytes.size();
  }

  // Catches output that stopped early, which take cannot see because each piece matched.
  void end() {
    if (expected_ != nullptr && mismatch_.empty() && size_ != expected_->size()) {
      mismatch_ = std::to_string(size_) + " bytes of output where " +
                  std::to_string(expected_->size()) + " were expected";
    }
  }

  std::size_t size() const { return size_; }

 private:
  const std::string* expected_;
  std::string& kept_;
  std::string& mismatch_;
  std::size_t size_ = 0;
};

}  // namespace

PipeRun run_on_pipes(const std::vector<std::string>& argv, std::string_view input,
                     const PipeOptions& options) {
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  // Close-on-exec keeps the runner's ends out of the program: with its own copy of in[1] it would
  // never see its input end.
  if (pipe2(in, O_CLOEXEC) != 0) fail_system("pipe");
  if (!options.output_to_null && pipe2(out, O_CLOEXEC) != 0) fail_system("pipe");
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  if (out[0] >= 0) fcntl(out[0], F_SETFL, O_NONBLOCK);

  // As much input as the pipe holds is there before the program starts, so that what
  // its first read finds does not depend on how fast the runner is.
  std::size_t fed = 0;
  bool holding = options.hold_input_until > 0 && out[0] >= 0;
  if (!feed(in[1], input, fed)) fail_system("feeding " + argv[0]);
  if (fed == input.size() && !holding) close_fd(in[1]);

  PipeRun run;
  Output output(options.expected, run.output, run.mismatch);
  const Clock::time_point start = Clock::now();
  const pid_t pid =
      spawn(argv, {in[0], out[1] >= 0 ? out[1] : dev_null(), dev_null(), std::string()});
  close_fd(in[0]);
  // While the runner held this write end, reading out[0] would never report the end of output.
  close_fd(out[1]);

  std::string piece(kPiece, '\0');
  while (in[1] >= 0 || out[0] >= 0) {
    if (Clock::now() - start > kDeadline) {
      kill(pid, SIGKILL);
      reap(pid);
      fail(argv[0] + " did not finish on pipes");
    }
    pollfd fds[2] = {{in[1], POLLOUT, 0}, {out[0], POLLIN, 0}};
    // poll ignores a negative descriptor and leaves its revents 0. Once all input is written, a
    // held pipe would otherwise be reported writable at once, and the loop would spin.
    if (fed == input.size()) fds[0].fd = -1;
    // The one-second limit brings the loop back to the deadline check even when neither pipe
    // stirs.
    if (poll(fds, 2, 1000) < 0 && errno != EINTR) fail_system("poll");
    if (fds[0].revents != 0 && !feed(in[1], input, fed)) {
      // It stopped reading: whatever it does about that is for the checks to judge.
      close_fd(in[1]);
    } else if (fed == input.size() && !holding) {
      close_fd(in[1]);
    }
    if (fds[1].revents == 0) continue;
    const ssize_t n = read(out[0], piece.data(), piece.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      close_fd(out[0]);
      continue;
    }
    output.take(std::string_view(piece.data(), static_cast<std::size_t>(n)));
    if (holding && output.size() >= options.hold_input_until) {
      run.held_us = micros(Clock::now() - start);
      // Asked before the input is closed, since the end of input may itself end the program.
      run.ran_on = !process_facts::ended(pid);
      holding = false;
      if (fed == input.size()) close_fd(in[1]);
    }
  }
  run.exit = reap(pid);
  // Taken after reap, so the time covers the program's exit and not just the closing of its pipes.
  run.wall_us = micros(Clock::now() - start);
  output.end();
  return run;
}

}  // namespace bench

namespace bench {

void expect(const PipeRun& run, int status, const std::string& who) {
  if (run.exit.signal != 0 || run.exit.status != status) {
    fail(who + " ended with " + describe(run.exit) + " instead of status " +
         std::to_string(status));
  }
  if (!run.mismatch.empty()) fail(who + " wrote the wrong output: " + run.mismatch);
}

}  // namespace bench
