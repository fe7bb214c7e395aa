#include "console.hpp"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "session_ended.hpp"

namespace console {

int Console::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // The game's texts are short: the longest is well under a screen row.
  char text[256];
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof text) {
    output_.write(std::string_view(text, n));
  } else if (n >= 0) {
    std::string longer(n + 1, '\0');
    std::vsnprintf(longer.data(), longer.size(), format, again);
    longer.pop_back();
    output_.write(longer);
  }
  va_end(again);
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
