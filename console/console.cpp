#include "console.hpp"

#include <charconv>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "session_ended.hpp"

namespace console {
namespace {

// The game's texts are short: the longest is well under a screen row.
constexpr std::size_t kShortText = 256;

// The text of a format whose only conversions are "%d", into `text`; the length, or -1
// for any other format, or one whose text would not fit.
int format_decimals(const char* format, va_list args, char (&text)[kShortText]) {
  char* out = text;
  char* const end = text + kShortText;
  for (const char* f = format;; ++f) {
    if (*f == '\0') return static_cast<int>(out - text);
    if (*f != '%') {
      if (out == end) return -1;
      *out++ = *f;
    } else if (f[1] == 'd') {
      const std::to_chars_result put = std::to_chars(out, end, va_arg(args, int));
      if (put.ec != std::errc()) return -1;
      out = put.ptr;
      ++f;
    } else {
      return -1;
    }
  }
}

}  // namespace

int Console::printf(const char* format, ...) {
  // One pass finds both the first conversion and, where there is none, the end.
  const char* const percent = format + std::strcspn(format, "%");
  if (*percent == '\0') {
    const std::string_view text(format, static_cast<std::size_t>(percent - format));
    output_.write(text);
    return static_cast<int>(text.size());
  }
  va_list args;
  va_start(args, format);
  // Any other format, and a text too long for the buffer, go to the C library, which
  // formats twice for a long one: three ways through the arguments.
  va_list again;
  va_copy(again, args);
  va_list longer_args;
  va_copy(longer_args, args);
  char text[kShortText];
  std::string longer;
  int n = format_decimals(format, args, text);
  if (n < 0) n = std::vsnprintf(text, sizeof text, format, again);
  if (n >= 0 && static_cast<std::size_t>(n) >= sizeof text) {
    longer.resize(n + 1);
    std::vsnprintf(longer.data(), longer.size(), format, longer_args);
    longer.pop_back();
  }
  va_end(longer_args);
  va_end(again);
  va_end(args);
  // Written once the arguments are done with: the write may end the game.
  if (n >= 0) output_.write(longer.empty() ? std::string_view(text, n) : std::string_view(longer));
  return n;
}

void Console::clrscr() { output_.clear(); }

ReadResult Console::scanf(IntFormat, std::int16_t& target) {
  ReadResult r = reader_.read_int(target);
  if (r == ReadResult::end_of_input) throw SessionEnded(Ending::input_ended);
  return r;
}

int Console::fgetc() {
  int c = reader_.read_char();
  if (c == -1) throw SessionEnded(Ending::input_ended);
  return c;
}

}  // namespace console
