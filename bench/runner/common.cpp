/*
 * Small helpers that turn failed checks into a thrown Failure, and that convert times, take
 * medians, move whole files and compare texts. Failures go through fail; fail_system adds the text
 * of errno, so it has to be called before another library call changes errno. Files are opened in
 * binary, so contents keep their exact bytes.
 */
#include "common.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace bench {

void fail(const std::string& what) { throw Failure(what); }

void fail_system(const std::string& what) { fail(what + ": " + std::strerror(errno)); }

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double median(std::vector<double> values) {
  if (values.empty()) fail("a median of nothing");
  std::sort(values.begin(), values.end());
  // An even count gives the upper of the two middle values: of 4 sorted values, index 2, the
  // third.
  return values[values.size() / 2];
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) fail("cannot read " + path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const std::string& path, std::string_view contents) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!f.flush()) fail("cannot write " + path);
}

std::string first_difference(std::string_view got, std::string_view want) {
  const std::size_t n = std::min(got.size(), want.size());
  std::size_t at = std::mismatch(got.begin(), got.begin() + n, want.begin()).first - got.begin();
  // With no mismatch in the first n bytes, at equals n, and unequal lengths mean that one text
  // begins the other: "ab" against "abc" differs at byte 2 and shows "" where "c" was expected.
  if (at == n && got.size() == want.size()) return {};
  const auto around = [at](std::string_view s) {
    std::string shown;
    for (char c : s.substr(at, 24)) {
      const auto u = static_cast<unsigned char>(c);
      if (u >= 32 && u < 127) {
        shown += c;
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", u);
        shown += hex;
      }
    }
    return "\"" + shown + "\"";
  };
  return "byte " + std::to_string(at) + " of " + std::to_string(got.size()) + " (expected " +
         std::to_string(want.size()) + "): " + around(got) + " where " + around(want) +
         " was expected";
}

std::size_t count(std::string_view text, std::string_view needle) {
  std::size_t n = 0;
  // The search resumes after each match, so overlaps do not count: "aa" is found once in "aaa".
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

}  // namespace bench
