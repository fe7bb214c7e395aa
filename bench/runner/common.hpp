#pragma once

// What every figure needs: failing loudly, the clock, medians, and files.

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// A run that did not do what it should: no figure comes from it. Thrown rather than
// exiting, so that every program started so far is stopped on the way out.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
[[noreturn]] void fail(const std::string& what);
// The same, with what errno says.
[[noreturn]] void fail_system(const std::string& what);

double micros(Clock::duration d);
double median(std::vector<double> values);

std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view contents);

// Where `got` first differs from `want`, for a message; empty when they are equal.
std::string first_difference(std::string_view got, std::string_view want);
std::size_t count(std::string_view text, std::string_view needle);

}  // namespace bench
