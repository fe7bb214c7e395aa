#include "font_size.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace console::font_size {
namespace {

constexpr double kUnscaledDpi = 96;

std::string_view trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Each step about an eighth of the size, and at least one pixel.
int step(int pixels) { return std::max(1, pixels / 8); }

}  // namespace

std::optional<double> xft_dpi(std::string_view resources) {
  std::optional<double> found;
  while (!resources.empty()) {
    const std::size_t end = resources.find('\n');
    std::string_view line = resources.substr(0, end);
    resources.remove_prefix(end == std::string_view::npos ? resources.size() : end + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != "Xft.dpi") continue;
    const std::string_view value = trimmed(line.substr(colon + 1));
    double dpi = 0;
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), dpi);
    // The last setting wins, as in the X resource database.
    found = ec == std::errc() && ptr == value.data() + value.size() && dpi >= 24 && dpi <= 960
                ? std::optional<double>(dpi)
                : std::nullopt;
  }
  return found;
}

int for_dpi(std::optional<double> dpi) {
  const double pixels = kUsual * dpi.value_or(kUnscaledDpi) / kUnscaledDpi;
  return std::clamp(static_cast<int>(std::lround(pixels)), kSmallest, kLargest);
}

int bigger(int pixels) { return std::min(kLargest, pixels + step(pixels)); }

int smaller(int pixels) {
  // The largest size whose step up does not pass this one, so that a step down and a
  // step up undo each other.
  for (int down = pixels - 1; down > kSmallest; --down) {
    if (bigger(down) <= pixels) return down;
  }
  return kSmallest;
}

}  // namespace console::font_size
