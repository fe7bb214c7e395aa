#pragma once

// The times and the peak memory of one program over the runs of a figure.

#include <algorithm>
#include <vector>

#include "common.hpp"
#include "report.hpp"

namespace bench {

struct Samples {
  std::vector<double> us;
  long peak_kib = 0;

  void add(double time_us) { us.push_back(time_us); }
  void add_peak(long kib) { peak_kib = std::max(peak_kib, kib); }
  Measure time() const { return {median(us), "us"}; }
  Measure memory() const { return {static_cast<double>(peak_kib), "KiB"}; }
};

}  // namespace bench
