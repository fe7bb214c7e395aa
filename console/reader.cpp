#include "reader.hpp"

#include <algorithm>
#include <cstring>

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
    // The digits of this piece at once; a number may go on in the next piece.
    const char* digit = pending_.data() + next_;
    const char* const end = pending_.data() + pending_.size();
    for (; digit != end && is_digit(*digit); ++digit) {
      magnitude = std::min(kCap, magnitude * 10 + (*digit - '0'));
    }
    next_ = static_cast<std::size_t>(digit - pending_.data());
    c = peek();
  }
  long value = negative ? -magnitude : magnitude;
  target = static_cast<std::int16_t>(std::clamp(value, -32768L, 32767L));
  return ReadResult::stored;
}

void Reader::drop_rest_of_line() {
  // A piece at a time: a dropped line may be of any length.
  while (peek() != -1) {
    const char* here = pending_.data() + next_;
    const std::size_t left = pending_.size() - next_;
    if (const void* end = std::memchr(here, '\n', left)) {
      next_ += static_cast<std::size_t>(static_cast<const char*>(end) - here) + 1;
      return;
    }
    next_ = pending_.size();
  }
}

}  // namespace console
