#pragma once

// A program run with its standard input and output on pipes, the runner at the other
// end of both: it feeds the input and reads the output as fast as they go.

#include <string>
#include <string_view>
#include <vector>

#include "process.hpp"

namespace bench {

struct PipeOptions {
  // The output is compared with this as it comes, and not kept. Without it, it is kept.
  const std::string* expected = nullptr;
  // Standard output goes to /dev/null instead.
  bool output_to_null = false;
  // Standard input stays open, with nothing more on it, until this many bytes of
  // output have come; only then does it close. 0: it closes once the input is in.
  std::size_t hold_input_until = 0;
};

struct PipeRun {
  Exit exit;
  double wall_us = 0;    // from the start until the output has ended and the program too
  double held_us = 0;    // from the start until `hold_input_until` bytes of output had come
  bool ran_on = false;   // the program was still running then, as one waiting for input
  std::string output;    // without `expected`
  std::string mismatch;  // where the output differs from `expected`; empty when it does not
};

PipeRun run_on_pipes(const std::vector<std::string>& argv, std::string_view input,
                     const PipeOptions& options = {});

}  // namespace bench

namespace bench {

// Fails unless the run ended with `status` and wrote what it should.
void expect(const PipeRun& run, int status, const std::string& who);

}  // namespace bench
