#pragma once

// A program run on a pseudo-terminal of the runner's own, 80 columns by 25 rows, as its
// controlling terminal: the runner types on the master side and reads back every byte
// the program writes, before any terminal has interpreted it.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "common.hpp"
#include "process.hpp"

namespace bench {

class PtyProcess {
 public:
  // A `raw` terminal passes the bytes written to it through untouched (no line end
  // becomes CR LF), for programs that do not set the terminal's modes themselves.
  explicit PtyProcess(const std::vector<std::string>& argv, bool raw = false);
  // Kills the program if it has not been reaped.
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Just before the program was started.
  Clock::time_point started() const { return started_; }
  // Every byte it has written so far.
  const std::string& seen() const { return seen_; }

  // Reads until `size` bytes in all have come; false if the terminal closed first or
  // the deadline passed.
  bool read_to(std::size_t size);
  // Reads until something comes; false as read_to().
  bool read_more();
  // Reads until nothing has come for `quiet_ms`.
  void read_until_quiet(int quiet_ms);

  // Types `keys`; returns the moment just before the first of them was written, after
  // what send() reads of the program for settle(), so that a time taken from it holds
  // nothing of the runner's own.
  Clock::time_point send(std::string_view keys);
  // Reads until the program has dealt with what was sent last (or, before anything was
  // sent, has started) and waits for input again, with all it wrote read. False if it
  // ended, or is still busy at the deadline.
  bool settle();
  // Until the program sleeps waiting for input; fails when it does not by the deadline.
  void wait_until_waiting();

  // Reads up to the terminal's end and reaps the program; fails when it does not end.
  Exit finish();

 private:
  // Reads what there is within `timeout_ms`; false once the terminal has closed.
  bool read_some(int timeout_ms);

  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  bool closed_ = false;
  Clock::time_point started_;
  // How often the program had gone to sleep before the last send().
  long sleeps_before_ = 0;
  std::string seen_;
};

}  // namespace bench
