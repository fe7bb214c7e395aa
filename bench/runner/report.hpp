#pragma once

// The table of figures, printed a row at a time as each is measured, in the form the
// README quotes it.

#include <optional>
#include <string>

namespace bench {

struct Measure {
  double value = 0;
  std::string unit;  // "us", "KiB", "B", "instructions"
};

// What a figure should come to: a ratio to its lower bound, a plain limit on its
// value, or none (a figure shown for comparison).
struct Goal {
  std::optional<double> ratio;
  std::optional<double> value;
  std::string text;  // shown in place of the number, when given
};
Goal ratio_at_most(double ratio, const std::string& text = {});
Goal value_at_most(double value, const std::string& text);
Goal no_goal();

void print_header(int runs);
// One row: the figure, gamberi's measure, the lower bound by name and measure, the
// ratio, and the goal with whether it was met.
void report(const std::string& figure, const Measure& gamberi, const std::string& bound_name,
            const Measure& bound, const Goal& goal);
// How many goals were missed so far.
int missed_goals();

}  // namespace bench
