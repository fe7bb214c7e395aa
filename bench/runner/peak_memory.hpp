#pragma once

// A command run under peak_rss, which writes down the peak memory it reached.

#include <string>
#include <vector>

#include "setup.hpp"

namespace bench {

// How often a memory figure is measured: the peak hardly varies.
constexpr int kMemoryRuns = 3;

class PeakMemory {
 public:
  PeakMemory(const Setup& setup, const std::string& name);
  // The command to run in place of `argv`, once the files it maps are read whole
  // (page_cache.hpp).
  std::vector<std::string> wrap(const std::vector<std::string>& argv) const;
  // The peak of the command last run, in KiB.
  long kib() const;

 private:
  std::string launcher_;
  std::string report_;
};

}  // namespace bench
