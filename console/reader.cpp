#include "reader.hpp"

#include <algorithm>

namespace console {
namespace {

bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

int Reader::peek() {
  while (next_ == pending_.size()) {
    if (ended_) return -1;
    Line line = source_.read_line();
    pending_ = std::move(line.bytes);
    next_ = 0;
    ended_ = line.ends_input;
  }
  return static_cast<unsigned char>(pending_[next_]);
}

int Reader::read_char() {
  int c = peek();
  if (c != -1) ++next_;
  return c;
}

ReadResult Reader::read_int(std::int16_t& target) {
  int c = peek();
  while (is_space(c)) {
    ++next_;
    c = peek();
  }
  if (c == -1) return ReadResult::end_of_input;

  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    ++next_;
    c = peek();
    if (c == -1) return ReadResult::end_of_input;
  }
  if (!is_digit(c)) {
    drop_rest_of_line();
    return ReadResult::no_number;
  }

  // One past the largest magnitude is enough to know a number saturates.
  constexpr long kCap = 32769;
  long magnitude = 0;
  while (is_digit(c)) {
    magnitude = std::min(kCap, magnitude * 10 + (c - '0'));
    ++next_;
    c = peek();
  }
  long value = negative ? -magnitude : magnitude;
  target = static_cast<std::int16_t>(std::clamp(value, -32768L, 32767L));
  return ReadResult::stored;
}

void Reader::drop_rest_of_line() {
  for (int c = read_char(); c != -1 && c != '\n'; c = read_char()) {
  }
}

}  // namespace console
