/*
 * Prints measurements as rows of a Markdown table on standard output and keeps a running count of
 * missed goals. print_header() has to come first for the rows to form a table. Each report()
 * judges its goal on the unrounded values, adds to g_missed on a miss and prints the row;
 * missed_goals() reads that total.
 */
#include "report.hpp"

#include <cmath>
#include <cstdio>

namespace bench {
namespace {

int g_missed = 0;

std::string number(const Measure& m) {
  char text[64];
  // 2500000 instructions print as "2.50 M instructions", 42.5 us keeps its decimal, and 250 us
  // prints whole.
  if (m.unit == "instructions" && m.value >= 1e6) {
    std::snprintf(text, sizeof text, "%.2f M instructions", m.value / 1e6);
  } else if (m.unit == "us" && m.value < 100) {
    std::snprintf(text, sizeof text, "%.1f us", m.value);
  } else {
    std::snprintf(text, sizeof text, "%.0f %s", m.value, m.unit.c_str());
  }
  return text;
}

std::string goal_text(const Goal& goal) {
  if (!goal.text.empty()) return goal.text;
  if (!goal.ratio) return "-";
  // 1.15x, 1.5x, 1.0x.
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", *goal.ratio);
  std::string shown = text;
  // Drops one zero at most, so a decimal always remains.
  if (shown.back() == '0') shown.pop_back();
  return "\u2264 " + shown + "x";
}

}  // namespace

Goal ratio_at_most(double ratio, const std::string& text) { return {ratio, std::nullopt, text}; }

Goal value_at_most(double value, const std::string& text) { return {std::nullopt, value, text}; }

Goal no_goal() { return {std::nullopt, std::nullopt, std::string()}; }

void print_header(int runs) {
  std::printf("Medians over %d runs.\n\n", runs);
  std::printf("| Figure | gamberi | Lower bound | Ratio | Goal | |\n");
  std::printf("| --- | --- | --- | --- | --- | --- |\n");
  std::fflush(stdout);
}

void report(const std::string& figure, const Measure& gamberi, const std::string& bound_name,
            const Measure& bound, const Goal& goal) {
  // With no positive bound the ratio is NaN, which compares false with any limit: a ratio goal is
  // then missed, while a value goal is unaffected.
  const double ratio = bound.value > 0 ? gamberi.value / bound.value : NAN;
  const bool judged = goal.ratio || goal.value;
  // A limit that is not set counts as kept. Rounding does not help: 110.4 against 100 with a limit
  // of 1.1 shows 1.10x and is still missed.
  const bool met =
      (!goal.ratio || ratio <= *goal.ratio) && (!goal.value || gamberi.value <= *goal.value);
  if (judged && !met) ++g_missed;
  std::printf("| %s | %s | %s: %s | %.2fx | %s | %s |\n", figure.c_str(), number(gamberi).c_str(),
              bound_name.c_str(), number(bound).c_str(), ratio, goal_text(goal).c_str(),
              !judged ? ""
              : met   ? "met"
                      : "MISSED");
  std::fflush(stdout);
}

int missed_goals() { return g_missed; }

}  // namespace bench
